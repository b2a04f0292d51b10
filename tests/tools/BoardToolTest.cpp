// wabrin-tool board, run as the executable against the simulated board served on a
// pseudo-terminal by this test.
#include "link/Frame.h"
#include "platform/Prompts.h"
#include "sim/SimBoard.h"
#include "sim/SimBoardRunner.h"
#include "survey/SiteData.h"
#include "tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace wabrin {
namespace {

// Each test gets a fresh folder, named by process id and test name so that concurrent runs do not
// share one, and a simulated board started on a pseudo-terminal whose path is m_strDevice.
class BoardTool : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("wabrin-board-tool-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // Start gives the device path, or a failure whose text the assertion prints.
        const Result<std::string> path = m_board.Start(false);
        ASSERT_TRUE(path) << path.error().Text();
        m_strDevice = path.value();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs the tool with the board subcommand; the result holds the exit status, standard output
    // and standard error.
    test::ToolResult Run(const std::string& args) { return test::RunTool("board " + args); }

    std::filesystem::path m_dir;
    CSimBoardRunner m_board;
    std::string m_strDevice;
};

TEST_F(BoardTool, ProbePrintsTheBoardsFirmwareAndSerialNumber) {
    // The probe prints exactly two lines, firmware then serial, as the simulated board reports
    // them.
    test::ToolResult r = Run("probe --port " + m_strDevice);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("firmware: ") + CSimBoard::kFirmwareVersion +
                         "\nserial: " + CSimBoard::kSerialNumber + "\n");
}

TEST_F(BoardTool, RecordSweepsExactlyTheGivenChannelsInTableOrderAndAppends) {
    const std::string file = (m_dir / "site.wsd").string();
    test::ToolResult first =
        Run("record --port " + m_strDevice + " --channels 11,1,6 --at 120,340 " + file);
    ASSERT_EQ(first.status, 0) << first.err;
    // rfind from position 0 can match only at the start, so this checks that the output begins
    // with the line.
    EXPECT_EQ(
        first.out.rfind("stored point 1 at (120,340) in " + file + ": 3 channels x 500 records", 0),
        0u)
        << first.out;

    // Command 13 carried 500 records, 3 channels, then channels 1, 6 and 11.
    const std::vector<std::uint8_t> data = {0xF4, 0x01, 3, 0x70, 0xBC, 0, 0, 0x64,
                                            0xBE, 0,    0, 0x58, 0xC0, 0, 0};
    // 500 is F4 01 little-endian, and the three 32-bit frequencies 0xBC70 = 48240, 0xBE64 = 48740
    // and 0xC058 = 49240 rise 100 per channel step, so the channels given as 11,1,6 must be sent
    // sorted.
    const std::vector<std::uint8_t> command = BuildFrame(13, data.data(), data.size());
    const std::vector<std::uint8_t> received = m_board.ReceivedBytes();
    // The frame may lie anywhere among the bytes the board received, after other commands.
    EXPECT_NE(std::search(received.begin(), received.end(), command.begin(), command.end()),
              received.end());

    // A second run on the same file appends instead of replacing: two points, in run order.
    test::ToolResult second =
        Run("record --port " + m_strDevice + " --channels 36 --at 7,9 " + file);
    ASSERT_EQ(second.status, 0) << second.err;
    CScriptedPrompts prompts;
    // Scripted prompts are in place while the file is loaded back in this process.
    CPromptsScope scope(prompts);
    CSiteData loaded(file, true);
    ASSERT_EQ(loaded.GetPointCount(), 2);
    EXPECT_EQ(loaded.GetPointAt(0).x, 120);
    EXPECT_EQ(loaded.GetPointAt(0).y, 340);
    EXPECT_EQ(loaded.GetPointAt(1).x, 7);
    EXPECT_EQ(loaded.GetPointAt(1).y, 9);
}

// A tool that hangs is killed, so that the test fails instead of hanging too.
const std::string kKillAfter30s = "timeout -s KILL 30 ";

// A board whose texts carry control bytes cannot reach the terminal with them.
TEST_F(BoardTool, ProbeEscapesTheBytesOfTheBoardsTextsThatAreNotPrintable) {
    SimBoardQuirks quirks;
    // An escape sequence and a backslash; the backslash is escaped too, as \x5C, so that printed
    // text cannot pass for an escape.
    quirks.strFirmwareVersion = "2.4\x1b[2J\\";
    quirks.strSerialNumber = "S\x07\xff\x01";
    CSimBoardRunner board(1, quirks);
    const Result<std::string> path = board.Start(false);
    ASSERT_TRUE(path) << path.error().Text();
    test::ToolResult r = Run("probe --port " + path.value());
    ASSERT_EQ(r.status, 0) << r.err;
    // Non-printable bytes become \xHH in upper-case hex, while printable ones such as '[2J' stay
    // as they are.
    EXPECT_EQ(r.out, "firmware: 2.4\\x1B[2J\\x5C\nserial: S\\x07\\xFF\\x01\n");
}

// After each sweep the board sends thousands of further end messages: every run
// stores exactly one point and ends (the tool is killed if it hangs).
TEST_F(BoardTool, RecordStoresOnePointPerRunFromABoardFloodingEndMessages) {
    SimBoardQuirks quirks;
    // With 4000 surplus end messages after each sweep, any run storing more than one point, or
    // none, changes the final count of 8.
    quirks.nExtraSweepEnds = 4000;
    CSimBoardRunner board(1, quirks);
    const Result<std::string> path = board.Start(false);
    ASSERT_TRUE(path) << path.error().Text();
    const std::string file = (m_dir / "flood.wsd").string();
    constexpr int kRuns = 8;
    // Each run is a separate process on the same board and the same file.
    for (int run = 0; run < kRuns; ++run) {
        test::ToolResult r = test::RunTool(
            "board record --port " + path.value() + " --channels 1 --at 5,6 " + file, kKillAfter30s);
        ASSERT_EQ(r.status, 0) << "run " << run << ": " << r.err;
    }
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    CSiteData loaded(file, true);
    EXPECT_EQ(loaded.GetPointCount(), kRuns);
}

// A board unplugged during the sweep: the tool says so and stores nothing, long
// before the sweep's 60 s would have run out.
TEST_F(BoardTool, RecordFromABoardThatHangsUpFailsAndLeavesNoFile) {
    SimBoardQuirks quirks;
    quirks.bHangUpOnSweep = true;
    CSimBoardRunner board(1, quirks);
    const Result<std::string> path = board.Start(false);
    ASSERT_TRUE(path) << path.error().Text();
    // Timing the run shows the hang-up is noticed long before a 60 s sweep wait would end.
    const auto start = std::chrono::steady_clock::now();
    test::ToolResult r = test::RunTool("board record --port " + path.value() + " --channels 1 --at 5,6 " +
                                           (m_dir / "x.wsd").string(),
                                       kKillAfter30s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Status 1 is a run-time failure; the failure cases below use 2 for arguments the tool
    // rejects.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the board hung up"), std::string::npos) << r.err;
    // Nothing was stored, so not even an empty file is created.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "x.wsd"));
}

TEST_F(BoardTool, RecordUnderAFileSizeLimitReportsTheErrorAndLeavesTheFileAsItWas) {
    const std::string file = (m_dir / "site.wsd").string();
    {
        CScriptedPrompts prompts;
        CPromptsScope scope(prompts);
        // Creating the file first gives it the 33-byte header that the limit must leave alone.
        CSiteData data(file, false);
        ASSERT_FALSE(data.m_bOpenFailed);
    }
    // A limit of a few kilobytes (512- or 1024-byte blocks, as the shell counts them)
    // lies between the new file's 33 bytes and the 18,545 bytes of the point.
    test::ToolResult r = test::RunTool(
        "board record --port " + m_strDevice + " --channels 1 --at 5,6 " + file, "ulimit -f 8; ");
    // One channel of 500 records is 45 + 500 × 37 = 18,545 bytes, far past the 4,096 or 8,192
    // bytes that 8 blocks allow.
    EXPECT_EQ(r.status, 1) << r.Output();
    EXPECT_NE(r.err.find("Cannot write '" + file + "': File too large."), std::string::npos)
        << r.err;
    // The failed write leaves the file at its header length.
    EXPECT_EQ(std::filesystem::file_size(file), 33u);
}

// One failing command: its arguments, the expected exit status and a text that standard error must
// contain.
struct FailureCase {
    const char* name;
    const char* args; // DEV stands for the simulated board's device
    int status;
    const char* message;
};
// Test listings name the case instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardToolFailure : public BoardTool, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BoardToolFailure, ExitsWithItsStatusAndSaysWhy) {
    std::string args = GetParam().args;
    // Only the first DEV and the first FILE are replaced, and no case holds more than one of each.
    if (std::size_t at = args.find("DEV"); at != std::string::npos)
        args.replace(at, 3, m_strDevice);
    // FILE becomes x.wsd in the test's folder, the file whose absence is checked at the end.
    if (std::size_t at = args.find("FILE"); at != std::string::npos)
        args.replace(at, 4, (m_dir / "x.wsd").string());
    test::ToolResult r = Run(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // A failure is said once, in the tool's words: no dialog text of the collector's.
    if (GetParam().status == 1) {
        EXPECT_EQ(r.err.find('['), std::string::npos) << r.err;
        // Exactly one newline means the error is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Every case, argument errors included, must leave no data file behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "x.wsd"));
}

// Status 2 marks arguments the tool rejects; status 1 marks a device it cannot open or set up.
// 70000 and 65536 fall outside the 0 to 65535 range of a plan pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardToolFailure,
    ::testing::Values(
        FailureCase{"ProbeWithoutPort", "probe", 2, "probe needs --port DEV"},
        FailureCase{"ProbeOnAMissingDevice", "probe --port /nonexistent/tty", 1,
                    "Cannot open '/nonexistent/tty': No such file or directory"},
        FailureCase{"ProbeOnSomethingNotATerminal", "probe --port /dev/null", 1,
                    "Cannot set up '/dev/null'"},
        FailureCase{"RecordOfAnUnknownChannel", "record --port DEV --channels 1,15 --at 1,2 FILE",
                    2, "unknown channel '15'"},
        FailureCase{"RecordAtAPositionThatIsNotOne", "record --port DEV --channels 1 --at 1 FILE",
                    2, "--at needs plan pixels X,Y"},
        FailureCase{"RecordAtAnXPastSixteenBits",
                    "record --port DEV --channels 1 --at 70000,5 FILE", 2,
                    "--at needs plan pixels X,Y (two whole numbers, 0 to 65535)"},
        FailureCase{"RecordAtAYPastSixteenBits", "record --port DEV --channels 1 --at 5,65536 FILE",
                    2, "--at needs plan pixels X,Y"},
        FailureCase{"RecordWithoutAFile", "record --port DEV --channels 1 --at 1,2", 2,
                    "record needs --port, --channels, --at and a file"},
        FailureCase{"RecordOnAMissingDeviceLeavesNoFile",
                    "record --port /nonexistent/tty --channels 1 --at 1,2 FILE", 1,
                    "Cannot open '/nonexistent/tty': No such file or directory"},
        FailureCase{"UnknownCommand", "listen", 2, "unknown board command 'listen'"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wabrin
