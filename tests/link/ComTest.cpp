// CCom: where the port name comes from, the line it sets up on a real
// pseudo-terminal, and the two failure messages.
#include "link/Com.h"
#include "link/LinkTestSupport.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "sim/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace wabrin {
namespace {

struct PortNameCase {
    const char* name;
    const char* option;
    const char* stored;
    const char* expected;
};
// Test listings name the case instead of dumping its bytes.
void PrintTo(const PortNameCase& c, std::ostream* os) {
    *os << c.name;
}

class PortNameTest : public ::testing::TestWithParam<PortNameCase> {};

TEST_P(PortNameTest, OptionThenStoredSettingThenDefault) {
    const PortNameCase& c = GetParam();
    CMemoryProfile profile;
    CProfileScope scope(profile);
    if (*c.stored)
        profile.WriteProfileString("Settings", "Port", c.stored);
    CCom::SetPortOverride(c.option);
    EXPECT_EQ(CCom().PortNameFromRegistry(), c.expected);
    CCom::SetPortOverride("");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PortNameTest,
    ::testing::Values(PortNameCase{"NothingGivenUsesTheDefault", "", "", "/dev/ttyUSB0"},
                      PortNameCase{"StoredSettingIsUsedAsIs", "", "/dev/ttyS3", "/dev/ttyS3"},
                      PortNameCase{"OptionWinsOverTheSetting", "/dev/pts/9", "/dev/ttyS3",
                                   "/dev/pts/9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComTest, OpenPortSetsTheBoardsLineAndEmptiesTheInput) {
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    // Stale bytes wait on the line before the collector opens it.
    int watcher = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(watcher, 0);
    test::WriteAll(pty.MasterFd(), {1, 2, 3, 4, 5});
    ASSERT_TRUE(test::WaitUntil([&] {
        int pending = 0;
        return ioctl(watcher, FIONREAD, &pending) == 0 && pending == 5;
    }));

    CScriptedPrompts prompts;
    CPromptsScope promptsScope(prompts);
    CCom::SetPortOverride(pty.SlavePath());
    CCom com;
    ASSERT_TRUE(com.OpenPort().ok());
    CCom::SetPortOverride("");
    EXPECT_TRUE(prompts.m_messages.empty()); // a device without modem lines is no error

    termios tio{};
    ASSERT_EQ(tcgetattr(com.m_hPort, &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), B115200);
    EXPECT_EQ(cfgetospeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    int pending = -1;
    ASSERT_EQ(ioctl(com.m_hPort, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0);
    close(watcher);
}

struct OpenFailureCase {
    const char* name;
    bool bRegularFile; // else a path that does not exist
    const char* message;
};
// Test listings name the case instead of dumping its bytes.
void PrintTo(const OpenFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTest, ShowsNothingAndLeavesNoPort) {
    const OpenFailureCase& c = GetParam();
    std::string path = "/nonexistent/wabrin-board";
    std::filesystem::path file;
    if (c.bRegularFile) {
        file = std::filesystem::temp_directory_path() /
               ("wabrin-not-a-port-" + std::to_string(getpid()));
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
        path = file.string();
    }
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    CCom::SetPortOverride(path);
    CCom com;
    const Status opened = com.OpenPort();
    CCom::SetPortOverride("");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(com.m_hPort, -1);
    // What failed, on which device, and the system's reason.
    EXPECT_EQ(opened.error().subject, path);
    EXPECT_NE(opened.error().sysErr, 0);
    // The link shows nothing; the collector's words for it come from PortVerdict.
    EXPECT_TRUE(prompts.m_messages.empty());
    EXPECT_EQ(PortVerdict(opened.error()).Text(), c.message);
    if (!file.empty())
        std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"MissingDevice", false, "Cannot Open Connection To Board."},
                      OpenFailureCase{"NotATerminal", true, "Could not SetCommState"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComTest, PortHeldByAnotherLinkCannotBeOpened) {
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    CCom::SetPortOverride(pty.SlavePath());
    CCom first;
    ASSERT_TRUE(first.OpenPort().ok());
    CCom second;
    const Status held = second.OpenPort();
    ASSERT_FALSE(held.ok());
    EXPECT_EQ(PortVerdict(held.error()).Text(), "Cannot Open Connection To Board.");
    first.ClosePort();
    EXPECT_TRUE(second.OpenPort().ok()); // free again once the first link lets go
    CCom::SetPortOverride("");
}

} // namespace
} // namespace wabrin
