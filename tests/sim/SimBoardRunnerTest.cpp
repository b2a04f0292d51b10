// The simulated board served on a real pseudo-terminal, seen from a plain client
// that opens the device, as the collector and the command-line tool do.
#include "sim/SimBoardRunner.h"
#include "link/Frame.h"
#include "link/LinkTestSupport.h"
#include "sim/SimBoard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace wabrin {
namespace {

using test::Bytes;

// Opens the device for reading and writing without making it the process's controlling terminal,
// then puts it in raw mode so bytes pass both ways unchanged, with no echo or line editing. The
// descriptor comes back unchecked, so each caller asserts on it.
int OpenClient(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// The frame the board sends back for command 1: the firmware version text with its terminating NUL
// counted in the length, built as a board frame rather than a command frame.
Bytes FirmwareAnswer() {
    const char* text = CSimBoard::kFirmwareVersion;
    return BuildBoardFrame(1, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text) + 1);
}

class SimBoardRunnerTest : public ::testing::TestWithParam<bool> {};

// Runs once with the runner paced and once unpaced, since the bool goes straight to Start. Each of
// the two clients opens the device anew, sends an empty command 1 and must read exactly as many
// bytes as the firmware answer holds.
TEST_P(SimBoardRunnerTest, AnswersEachClientThatOpensTheDevice) {
    CSimBoardRunner runner;
    const Result<std::string> path = runner.Start(GetParam());
    ASSERT_TRUE(path) << path.error().Text();
    // The collector may close the device and open it again (probe, then record).
    for (int client = 0; client < 2; ++client) {
        int fd = OpenClient(path.value());
        ASSERT_GE(fd, 0);
        test::WriteAll(fd, BuildFrame(1, nullptr, 0));
        EXPECT_EQ(test::ReadBytes(fd, FirmwareAnswer().size()), FirmwareAnswer());
        close(fd);
    }
    Bytes command = BuildFrame(1, nullptr, 0);
    Bytes twice = test::Concat({command, command});
    // ReceivedBytes gathers the bytes of every client in turn, so two identical command frames end
    // up in it back to back. The runner's own thread may still be reading, so the test polls
    // before comparing.
    ASSERT_TRUE(test::WaitUntil([&] { return runner.ReceivedBytes().size() == twice.size(); }));
    EXPECT_EQ(runner.ReceivedBytes(), twice);
}

// Stop must clear the device path, and a second Start must serve a new device with an empty record
// of received bytes that still answers as before.
TEST_P(SimBoardRunnerTest, StopClosesTheDeviceAndStartServesAFreshOne) {
    CSimBoardRunner runner;
    ASSERT_TRUE(runner.Start(GetParam()));
    runner.Stop();
    EXPECT_TRUE(runner.DevicePath().empty());
    const Result<std::string> path = runner.Start(GetParam());
    ASSERT_TRUE(path);
    EXPECT_TRUE(runner.ReceivedBytes().empty());
    int fd = OpenClient(path.value());
    test::WriteAll(fd, BuildFrame(1, nullptr, 0));
    EXPECT_EQ(test::ReadBytes(fd, FirmwareAnswer().size()), FirmwareAnswer());
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(Pacing, SimBoardRunnerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Paced" : "Unpaced"; });

} // namespace
} // namespace wabrin
