// The board session against the simulated board on a real pseudo-terminal: the
// handshake, a sweep, a board that floods end messages, and one that hangs up.
#include "link/BoardSession.h"
#include "link/Com.h"
#include "link/CommThread.h"
#include "link/Frame.h"
#include "link/Protocol.h"
#include "link/LinkTestSupport.h"
#include "link/ReceiverState.h"
#include "link/Sweep.h"
#include "link/TransmitBuffer.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "sim/PseudoTerminal.h"
#include "sim/SimBoardRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace wabrin {
namespace {

using namespace std::chrono_literals;

class BoardSessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        m_session.Close();
        CCom::SetPortOverride("");
        std::filesystem::remove(m_device);
    }

    // Plug the board in: serve it and point the device name at its pseudo-terminal
    // (a link, so that the name stays when the board comes back).
    void PlugIn(SimBoardQuirks quirks = {}) {
        m_pBoard = std::make_unique<CSimBoardRunner>(5, std::move(quirks));
        const Result<std::string> path = m_pBoard->Start(false);
        ASSERT_TRUE(path) << path.error().Text();
        std::filesystem::remove(m_device);
        std::filesystem::create_symlink(path.value(), m_device);
    }

    // Connected to a board that hangs up when channel 1 is swept, and the sweep asked.
    void LoseTheBoardInASweep() {
        SimBoardQuirks quirks;
        quirks.bHangUpOnSweep = true;
        Connect(quirks);
        m_profile.WriteProfileInt("QelWabrin", "ScanList0", 1);
        EXPECT_FALSE(m_session.Sweep(30s));
    }

    // Plug the board in and connect the session to it.
    void Connect(SimBoardQuirks quirks = {}) {
        PlugIn(std::move(quirks));
        ASSERT_TRUE(m_session.Open(m_device.string()).ok());
        const Status handshake = m_session.Handshake(5s);
        ASSERT_TRUE(handshake.ok()) << handshake.error().Text();
    }

    const std::filesystem::path m_device =
        std::filesystem::temp_directory_path() /
        ("wabrin-board-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());

    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
    CMemoryProfile m_profile{};
    CProfileScope m_profileScope{m_profile};
    std::unique_ptr<CSimBoardRunner> m_pBoard;
    CCom m_com;
    CReceiverState m_receiverState;
    CTransmitBuffer m_transmit;
    CCommThread m_thread{m_com, m_receiverState, m_transmit};
    CBoardSession m_session{m_com, m_receiverState, m_transmit, m_thread};
};

TEST_F(BoardSessionTest, HandshakeThenASweepOfTheSelectedChannels) {
    Connect();
    EXPECT_TRUE(HandshakeDone(m_receiverState.Readout()));
    m_profile.WriteProfileInt("QelWabrin", "ScanList10", 1); // channel 11
    Result<CompletedSweep> sweep = m_session.Sweep(30s);
    ASSERT_TRUE(sweep) << sweep.error().Text();
    EXPECT_EQ(sweep->channelCount, 1);
    EXPECT_EQ(sweep->recordsPerChannel, 1000);
    EXPECT_EQ(sweep->frequencyList[0], 49240u);
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(RecordIndex(sweep->Record(0, k)), k); // every reading arrived
}

TEST_F(BoardSessionTest, WithoutAChannelNoSweepIsAskedFor) {
    Connect();
    Result<CompletedSweep> sweep = m_session.Sweep(30s);
    ASSERT_FALSE(sweep);
    EXPECT_EQ(sweep.error().Text(), "Cannot start 'a sweep': no channel is selected.");
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

// Thousands of end messages right after each sweep, sweep after sweep: every sweep
// is taken once, and neither thread ever waits for the other.
TEST_F(BoardSessionTest, ABoardFloodingEndMessagesGivesOneSweepEachTime) {
    SimBoardQuirks quirks;
    quirks.nExtraSweepEnds = 3000;
    Connect(quirks);
    m_profile.WriteProfileInt("QelWabrin", "ScanList0", 1);
    for (int run = 0; run < 10; ++run) {
        Result<CompletedSweep> sweep = m_session.Sweep(30s);
        ASSERT_TRUE(sweep) << "run " << run << ": " << sweep.error().Text();
        // The flood after it ends yields nothing more.
        ASSERT_TRUE(test::WaitUntil([&] { return !m_transmit.IsSignalled(); }));
        EXPECT_FALSE(m_receiverState.TakeCompletedSweep());
    }
}

TEST_F(BoardSessionTest, ABoardThatHangsUpEndsTheSweepWithAFailureAndIsReopened) {
    SimBoardQuirks quirks;
    quirks.bHangUpOnSweep = true;
    Connect(quirks);
    m_profile.WriteProfileInt("QelWabrin", "ScanList0", 1);
    Result<CompletedSweep> sweep = m_session.Sweep(30s);
    ASSERT_FALSE(sweep);
    EXPECT_NE(sweep.error().Text().find("the board hung up"), std::string::npos)
        << sweep.error().Text();
    EXPECT_TRUE(m_session.Lost());
    EXPECT_FALSE(m_receiverState.TakeCompletedSweep());

    // Plugged in again under the same name: the session opens it again.
    PlugIn();
    const Status reopened = m_session.Reopen(5s);
    ASSERT_TRUE(reopened.ok()) << reopened.error().Text();
    EXPECT_FALSE(m_session.Lost());
    Result<CompletedSweep> next = m_session.Sweep(30s);
    EXPECT_TRUE(next) << next.error().Text();
}

// Taps while the board is unplugged: each reopening fails, and the sweep asked for
// waits. When the board is plugged in again, the next reopening runs a whole
// handshake with it (not cut short by the earlier failures), and the board hears the
// handshake first, not the command left for the board that went.
TEST_F(BoardSessionTest, AfterFailedReopeningsTheBoardPluggedInAgainIsGreetedAfresh) {
    LoseTheBoardInASweep();
    ASSERT_TRUE(m_session.Lost());
    m_pBoard.reset();
    for (int tap = 0; tap < 2; ++tap) {
        const Status reopened = m_session.Reopen(1s);
        ASSERT_FALSE(reopened.ok());
        EXPECT_NE(reopened.error().Text().find("No such file"), std::string::npos)
            << reopened.error().Text();
        EXPECT_TRUE(m_session.Lost());
    }
    m_session.Close();
    ASSERT_TRUE(StartSweep(m_receiverState, m_transmit).ok()); // waits, nobody takes it

    SimBoardQuirks next;
    next.strFirmwareVersion = "3.07";
    PlugIn(next);
    const Status reopened = m_session.Reopen(5s);
    ASSERT_TRUE(reopened.ok()) << reopened.error().Text();
    const std::vector<std::uint8_t> hello = BuildFrame(kCmdHello, nullptr, 0);
    const std::vector<std::uint8_t> received = m_pBoard->ReceivedBytes();
    ASSERT_GE(received.size(), hello.size());
    EXPECT_TRUE(std::equal(hello.begin(), hello.end(), received.begin()));
    EXPECT_STREQ(m_receiverState.Readout().firmwareVersion, "3.07");
    EXPECT_TRUE(m_session.Sweep(30s));
}

// Something that never answers on the board's port after a hang-up (another device
// plugged in): the board is not back, whatever the lost board had said before.
TEST_F(BoardSessionTest, ADeviceThatNeverAnswersIsNotTakenForTheBoardComingBack) {
    LoseTheBoardInASweep();
    ASSERT_TRUE(m_session.Lost());

    CPseudoTerminal silent;
    ASSERT_TRUE(silent.Open());
    std::filesystem::remove(m_device);
    std::filesystem::create_symlink(silent.SlavePath(), m_device);
    const Status reopened = m_session.Reopen(1s);
    ASSERT_FALSE(reopened.ok());
    EXPECT_EQ(reopened.error().Text(),
              "Cannot reach the board on '" + m_device.string() + "': no answer within 1 s.");
    EXPECT_TRUE(m_session.Lost());
    EXPECT_FALSE(HandshakeDone(m_receiverState.Readout()));
}

} // namespace
} // namespace wabrin
