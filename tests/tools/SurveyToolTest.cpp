// wabrin-tool survey, run as the executable on files the collector's own code wrote.
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wabrin {
namespace {

// Under a time limit: a reader that waits on its file fails instead of hanging.
test::ToolResult Survey(const std::string& args) {
    // The prefix runs the tool under timeout, which ends a run that blocks after 20 seconds with a
    // status other than the one each test expects.
    return test::RunTool("survey " + args, "timeout 20 ");
}

using test::Lines;

class SurveyTool : public ::testing::Test {
protected:
    // Three points are stored. Point 0 is at (120, 80) with 2 channels of 3 records. Point 1 is at
    // (300, 80) with 1 channel of 2 records and is then deleted. Point 2 is also at (300, 80),
    // with 1 record on an off-table frequency.
    void SetUp() override {
        // A clock beyond local time: the points keep the failure values, so the output
        // does not depend on the time zone.
        CSiteData data(m_path, false, [] { return std::numeric_limits<std::int64_t>::max(); });
        data.m_nPointX = 120;
        data.m_nPointY = 80;
        ASSERT_TRUE(data.StoreSweep(test::MakeSweep(2, 3, -40)));
        data.m_nPointX = 300;
        ASSERT_TRUE(data.StoreSweep(test::MakeSweep(1, 2, -50)));
        _scandata found;
        // FindNearestPoint selects the point at (300, 80) just stored, and DeletePoint marks it
        // deleted; it stays in the file, as info's "deleted": 1 shows.
        ASSERT_EQ(data.FindNearestPoint(300, 80, found), 0);
        ASSERT_TRUE(data.DeletePoint());
        CompletedSweep odd = test::MakeSweep(1, 1, -60);
        // 12345 / 20 = 617.25 MHz, which is exported with channel 0.
        odd.frequencyList[0] = 12345; // not a channel of the table
        ASSERT_TRUE(data.StoreSweep(odd));
    }
    CScriptedPrompts m_prompts;
    CPromptsScope m_scope{m_prompts};
    test::CTempDir m_dir;
    std::string m_path = m_dir.File("Survey.wsd");
};

TEST_F(SurveyTool, InfoJsonHoldsThePointsAsTheCollectorLoadsThem) {
    const test::ToolResult r = Survey("info " + m_path + " --json");

    ASSERT_EQ(r.status, 0) << r.err;
    CSiteData loaded(m_path, true);
    ASSERT_EQ(loaded.GetPointCount(), 3);
    // The offsets show 45 bytes per point plus 37 per record: 33 + 45 + 6 * 37 = 300, 300 + 45 + 2
    // * 37 = 419, and 419 + 45 + 37 = 501.
    const std::string expected =
        "{\"fileName\": \"Survey.wsd\", \"fileLength\": 501, \"points\": [\n"
        "  {\"index\": 0, \"x\": 120, \"y\": 80, \"maxPower\": 0, \"offset\": 33, \"deleted\": 0, "
        "\"channels\": 2, \"recordsPerChannel\": 3},\n"
        "  {\"index\": 1, \"x\": 300, \"y\": 80, \"maxPower\": 0, \"offset\": 300, \"deleted\": 1, "
        "\"channels\": 1, \"recordsPerChannel\": 2},\n"
        "  {\"index\": 2, \"x\": 300, \"y\": 80, \"maxPower\": 0, \"offset\": 419, \"deleted\": 0, "
        "\"channels\": 1, \"recordsPerChannel\": 1}\n"
        "]}\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(loaded.GetPointAt(1).offset, 300u);
    EXPECT_EQ(loaded.m_nFileLength, 501u);

    const test::ToolResult text = Survey("info " + m_path);
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("Points: 3"), std::string::npos);
    EXPECT_NE(text.out.find("2 x 3"), std::string::npos);
}

TEST_F(SurveyTool, ExportGivesOneRowPerScanRecordInCsvAndJson) {
    const std::string csvPath = m_dir.File("out.csv");
    const test::ToolResult r = Survey("export " + m_path + " -o " + csvPath);

    ASSERT_EQ(r.status, 0) << r.err;
    const test::Bytes bytes = test::ReadBytes(csvPath);
    const std::vector<std::string> lines = Lines(std::string(bytes.begin(), bytes.end()));
    // One header line, then 6 records of point 0, 2 of point 1 and 1 of point 2.
    ASSERT_EQ(lines.size(), 1u + 6 + 2 + 1);
    EXPECT_EQ(lines[0], "point,x,y,stored,deleted,channel,frequencyMHz,record,totalPowerDbm,"
                        "rangePower1Dbm,rangePower2Dbm,rangePower3Dbm,rangePower4Dbm,"
                        "rangePower5Dbm");
    // "stored" is empty because the fixture's clock gave a time that cannot be turned into local
    // time. In JSON the same field is null.
    EXPECT_EQ(lines[1], "0,120,80,,0,1,2412,0,0,1,2,,4,5");
    // Slot 1 (2417 MHz, channel 2), record 2: -(16 + 2) / 16 dBm.
    EXPECT_EQ(lines[6], "0,120,80,,0,2,2417,2,-1.125,,,,,");
    // The deleted point's records are still exported, with deleted 1.
    EXPECT_EQ(lines[8], "1,300,80,,1,1,2412,1,-0.0625,,,,,");
    EXPECT_EQ(lines[9], "2,300,80,,0,0,617.25,0,0,1,2,,4,5");

    const test::ToolResult json = Survey("export " + m_path + " --format json");
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_NE(json.out.find("{\"point\":0,\"x\":120,\"y\":80,\"stored\":null,\"deleted\":0,"
                            "\"channel\":1,\"frequencyMHz\":2412,\"record\":0,"
                            "\"totalPowerDbm\":0,\"rangePower1Dbm\":1,\"rangePower2Dbm\":2,"
                            "\"rangePower3Dbm\":null,\"rangePower4Dbm\":4,\"rangePower5Dbm\":5}"),
              std::string::npos);
}

TEST_F(SurveyTool, InvalidOrMissingFileFailsWithTheCollectorsMessage) {
    const std::string bad = m_dir.File("bad.wsd");
    // 24 spaces do not form a valid file start.
    test::WriteBytes(bad, test::Bytes(24, 0x20));
    const std::string fifo = m_dir.File("pipe.wsd");
    // Opening a FIFO for reading blocks until a writer appears, so the tool has to refuse it as
    // not a regular file; the timeout turns a hang into a failure instead of a stuck test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"info " + bad, 1, "This is not a valid data file."},
        {"export " + bad + " -o " + m_dir.File("never.csv"), 1, "This is not a valid data file."},
        {"info " + m_dir.File("none.wsd"), 1, "No such file or directory"},
        {"info " + fifo, 1, "Cannot open '" + fifo + "': not a regular file."},
        {"export " + fifo + " -o " + m_dir.File("never.csv"), 1, "not a regular file."},
        {"info /dev/zero", 1, "Cannot open '/dev/zero': not a regular file."},
        // Output that cannot be written is a failure that says so.
        {"info " + m_path + " >/dev/full", 1,
         "Cannot write 'standard output': No space left on device."},
        {"export " + m_path + " >/dev/full", 1,
         "Cannot write 'standard output': No space left on device."},
        {"export " + m_path + " --format xml", 2, "unknown format"},
        {"info", 2, "no survey data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const test::ToolResult r = Survey(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // No case may leave anything on standard output.
        EXPECT_EQ(r.out, "");
    }
    // No failing export may leave bytes in the -o file.
    EXPECT_TRUE(test::ReadBytes(m_dir.File("never.csv")).empty());
}

TEST_F(SurveyTool, ReadersReadAFileWhileTheCollectorStoresIntoIt) {
    // The lock a storing collector holds on the file.
    const int writer = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    for (const std::string command : {"info ", "export "}) {
        SCOPED_TRACE(command);
        const test::ToolResult r = Survey(command + m_path);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(r.out.empty());
    }
    ::close(writer);
}

} // namespace
} // namespace wabrin
