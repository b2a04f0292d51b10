// The communication thread against a board played by the test on the master end of
// a real pseudo-terminal: exact bytes, framing across reads, input before output,
// the single-frame mailbox and a missing port.
#include "link/CommThread.h"
#include "link/Com.h"
#include "link/Frame.h"
#include "link/LinkTestSupport.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"
#include "platform/Prompts.h"
#include "sim/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/ioctl.h>

namespace wabrin {
namespace {

using test::Bytes;
using test::Concat;
using test::ReadBytes;
using test::WaitUntil;
using test::WriteAll;

Bytes Command(std::uint8_t type, Bytes data = {}) {
    return BuildFrame(type, data.data(), data.size());
}

Bytes FrequencyMessage(std::uint32_t frequency) {
    Bytes data = {std::uint8_t(frequency), std::uint8_t(frequency >> 8),
                  std::uint8_t(frequency >> 16), std::uint8_t(frequency >> 24)};
    return BuildBoardFrame(12, data.data(), data.size());
}

class CommThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Open());
        CCom::SetPortOverride(m_pty.SlavePath());
        ASSERT_TRUE(m_com.OpenPort().ok());
    }
    void TearDown() override {
        m_thread.Stop();
        CCom::SetPortOverride("");
    }
    int Board() const { return m_pty.MasterFd(); }
    std::string Firmware() const { return m_receiver.Readout().firmwareVersion; }
    std::uint32_t Frequency() const { return m_receiver.Readout().currentFrequency; }
    // Wait until the collector's side of the line holds n unread bytes.
    bool WaitForPendingInput(int n) {
        return WaitUntil([&] {
            int pending = 0;
            return ioctl(m_com.m_hPort, FIONREAD, &pending) == 0 && pending == n;
        });
    }

    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
    CPseudoTerminal m_pty;
    CCom m_com;
    CReceiverState m_receiver;
    CTransmitBuffer m_transmit;
    CCommThread m_thread{m_com, m_receiver, m_transmit};
};

TEST_F(CommThreadTest, HandshakeTravelsInExactBytesBothWays) {
    ASSERT_TRUE(m_thread.Start());
    SendCommand(0, nullptr, 1, m_transmit);
    EXPECT_EQ(ReadBytes(Board(), 6), (Bytes{0x11, 0x12, 0x01, 0x00, 0x11, 0x13}));

    // Message 1: "2.41" and its zero, check byte 0x18.
    WriteAll(Board(), {0x11, 0x12, 0x01, '2', '.', '4', '1', 0x00, 0x18, 0x11, 0x13});
    EXPECT_EQ(ReadBytes(Board(), 6), (Bytes{0x11, 0x12, 0x02, 0x00, 0x11, 0x13}));

    // Message 2: "WB10" and its zero, check byte 0x16.
    WriteAll(Board(), {0x11, 0x12, 0x02, 'W', 'B', '1', '0', 0x00, 0x16, 0x11, 0x13});
    EXPECT_EQ(ReadBytes(Board(), 6), (Bytes{0x11, 0x12, 0x08, 0x00, 0x11, 0x13}));

    // Message 8: one entry whose first byte 0x11 is stuffed, check byte 0x18.
    WriteAll(Board(), {0x11, 0x12, 0x08, 0x01, 0x11, 0x14, 0, 0, 0, 0, 0, 0, 0, 0x18, 0x11, 0x13});
    EXPECT_EQ(ReadBytes(Board(), 7), (Bytes{0x11, 0x12, 0x03, 0x03, 0x00, 0x11, 0x13}));

    ReceiverReadout readout = m_receiver.Readout();
    EXPECT_STREQ(readout.firmwareVersion, "2.41");
    EXPECT_STREQ(readout.serialNumber, "WB10");
}

TEST_F(CommThreadTest, FrameSplitAcrossTwoReadsIsDispatchedAfterItsLastByte) {
    const Bytes message = BuildBoardFrame(1, reinterpret_cast<const std::uint8_t*>("7.7"), 4);
    const Bytes first(message.begin(), message.begin() + 5);
    const Bytes rest(message.begin() + 5, message.end());
    ASSERT_TRUE(m_thread.Start());

    WriteAll(Board(), first);
    ASSERT_TRUE(WaitUntil([&] { return m_thread.ReadsDone() >= 1; }));
    EXPECT_EQ(m_thread.PacketsDispatched(), 0u);
    EXPECT_EQ(Firmware(), "0.00");

    WriteAll(Board(), rest);
    ASSERT_TRUE(WaitUntil([&] { return m_thread.PacketsDispatched() == 1; }));
    EXPECT_GE(m_thread.ReadsDone(), 2u);
    EXPECT_EQ(Firmware(), "7.7");
}

TEST_F(CommThreadTest, TwoFramesInOneReadAreBothDispatchedInOrder) {
    ASSERT_TRUE(m_thread.Start());
    WriteAll(Board(), Concat({FrequencyMessage(48240), FrequencyMessage(48740)}));
    ASSERT_TRUE(WaitUntil([&] { return m_thread.PacketsDispatched() == 2; }));
    EXPECT_EQ(m_thread.ReadsDone(), 1u);
    EXPECT_EQ(Frequency(), 48740u); // the later frame was dispatched last
}

TEST_F(CommThreadTest, CommandWaitsUntilTheWaitingInputHasBeenReadAndDispatched) {
    // The board has sent 50 readings before the thread looks, and a command waits.
    Bytes burst;
    for (std::uint16_t i = 0; i < 50; ++i) {
        Bytes record(33, 0);
        record[0] = static_cast<std::uint8_t>(i);
        record[31] = 0x80; // -896: -56 dBm
        record[32] = 0xFC;
        Bytes frame = BuildBoardFrame(11, record.data(), record.size());
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    WriteAll(Board(), burst);
    ASSERT_TRUE(WaitForPendingInput(static_cast<int>(burst.size())));
    SendCommand(0, nullptr, 8, m_transmit);

    ASSERT_TRUE(m_thread.Start());
    EXPECT_EQ(ReadBytes(Board(), 6), Command(8));
    // The thread dispatched the whole burst before it wrote the command.
    EXPECT_EQ(m_receiver.Readout().recordCount, 50);
}

TEST_F(CommThreadTest, OfTwoCommandsPlacedInOnePassOnlyTheSecondIsSent) {
    SendCommand(0, nullptr, 1, m_transmit);
    SendCommand(0, nullptr, 8, m_transmit);
    ASSERT_TRUE(m_thread.Start());
    EXPECT_EQ(ReadBytes(Board(), 6), Command(8));

    // The next command follows directly: command 1 never went out.
    std::uint8_t three = 3;
    SendCommand(1, &three, 3, m_transmit);
    EXPECT_EQ(ReadBytes(Board(), 7), Command(3, {3}));
}

TEST_F(CommThreadTest, CommandsFromTheDispatcherAndTheCallerShareTheWire) {
    // A reply placed by the dispatcher and a later command from the caller both go out.
    ASSERT_TRUE(m_thread.Start());
    WriteAll(Board(), BuildBoardFrame(2, reinterpret_cast<const std::uint8_t*>("AB"), 3));
    EXPECT_EQ(ReadBytes(Board(), 6), Command(8));
    SendCommand(0, nullptr, 1, m_transmit);
    EXPECT_EQ(ReadBytes(Board(), 6), Command(1));
}

TEST_F(CommThreadTest, ThreadStopsAndStartsAgainOnTheSamePort) {
    ASSERT_TRUE(m_thread.Start());
    EXPECT_FALSE(m_thread.Start()); // already running
    m_thread.Stop();
    EXPECT_FALSE(m_thread.IsRunning());
    ASSERT_TRUE(m_thread.Start());
    SendCommand(0, nullptr, 1, m_transmit);
    EXPECT_EQ(ReadBytes(Board(), 6), Command(1));
}

TEST_F(CommThreadTest, BoardThatHangsUpLeavesTheThreadDroppingCommands) {
    ASSERT_TRUE(m_thread.Start());
    m_pty.Close(); // the device goes away under the collector
    for (std::uint8_t type : {1, 8}) {
        SendCommand(0, nullptr, type, m_transmit);
        EXPECT_TRUE(WaitUntil([&] { return !m_transmit.IsSignalled(); }));
    }
    EXPECT_TRUE(m_thread.IsRunning());
    EXPECT_EQ(m_thread.PacketsDispatched(), 0u);
}

TEST(CommThreadWithoutPort, CommandsAreDroppedAndTheEventCleared) {
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    CCom::SetPortOverride("/nonexistent/wabrin-board");
    CCom com;
    EXPECT_FALSE(com.OpenPort().ok());
    CCom::SetPortOverride("");
    ASSERT_EQ(com.m_hPort, -1);

    CReceiverState receiver;
    CTransmitBuffer transmit;
    CCommThread thread(com, receiver, transmit);
    ASSERT_TRUE(thread.Start());
    for (std::uint8_t type : {1, 8, 1}) {
        SendCommand(0, nullptr, type, transmit);
        EXPECT_TRUE(WaitUntil([&] { return !transmit.IsSignalled(); }));
    }
    EXPECT_TRUE(thread.IsRunning());
    thread.Stop();
    EXPECT_TRUE(prompts.m_messages.empty()); // the link shows nothing itself
}

} // namespace
} // namespace wabrin
