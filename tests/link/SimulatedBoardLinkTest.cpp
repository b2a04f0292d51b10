// The whole link against the simulated board served on a real pseudo-terminal: the
// port opened by CCom, the real communication thread, the dispatcher and the board.
#include "link/Com.h"
#include "link/CommThread.h"
#include "link/Frame.h"
#include "link/LinkTestSupport.h"
#include "link/Parser.h"
#include "link/ReceiverState.h"
#include "link/Sweep.h"
#include "link/TransmitBuffer.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "sim/SimBoard.h"
#include "sim/SimBoardRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace wabrin {
namespace {

using test::Bytes;
using test::WaitUntil;

// Seed shared by the board served on the pseudo-terminal and by the twin board in the sweep test,
// so that both produce the same readings from the same commands.
constexpr std::uint64_t kSeed = 7;

class SimulatedBoardLinkTest : public ::testing::Test {
protected:
    // The order matters: the board must be started first to get its pseudo-terminal path, and the
    // override must be set before OpenPort so that CCom opens that path. The notify target is
    // attached before the thread starts dispatching.
    void SetUp() override {
        const Result<std::string> path = m_board.Start(false);
        ASSERT_TRUE(path) << path.error().Text();
        CCom::SetPortOverride(path.value());
        ASSERT_TRUE(m_com.OpenPort().ok());
        m_receiver.SetNotifyTarget(&m_target);
        ASSERT_TRUE(m_thread.Start());
    }
    // Stops the communication thread before the port override is set back to an empty path, so the
    // thread no longer uses the port when the override changes.
    void TearDown() override {
        m_thread.Stop();
        CCom::SetPortOverride("");
    }

    // Tick the channels as the Scan List dialog would and start a sweep.
    void SweepChannels(std::initializer_list<int> indices) {
        // Writes ScanList<i> = 1 for each index, so index 0 is channel 1 and index 5 is channel 6.
        // An ASSERT inside this void helper ends only the helper, not the calling test.
        for (int i : indices)
            m_profile.WriteProfileInt("QelWabrin", "ScanList" + std::to_string(i), 1);
        ASSERT_TRUE(StartSweep(m_receiver, m_transmit));
    }

    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
    CMemoryProfile m_profile;
    CProfileScope m_profileScope{m_profile};
    // m_thread is declared last because it refers to m_com, m_receiver and m_transmit. It is
    // therefore built after them and destroyed before them.
    test::CCountingTarget m_target;
    CSimBoardRunner m_board{kSeed};
    CCom m_com;
    CReceiverState m_receiver;
    CTransmitBuffer m_transmit;
    CCommThread m_thread{m_com, m_receiver, m_transmit};
};

TEST_F(SimulatedBoardLinkTest, HandshakeFillsTheBoardTextsAndEndsWithCommandThree) {
    SendCommand(0, nullptr, 1, m_transmit);
    // The board must have received the handshake as four frames: commands 1, 2 and 8 with no
    // payload, then command 3 with the single payload byte 3.
    const Bytes expected =
        test::Concat({BuildFrame(1, nullptr, 0), BuildFrame(2, nullptr, 0),
                      BuildFrame(8, nullptr, 0), BuildFrame(3, Bytes{3}.data(), 1)});
    // Waits for at least the expected byte count, then compares exactly, so any extra or different
    // byte fails the test.
    ASSERT_TRUE(WaitUntil([&] { return m_board.ReceivedBytes().size() >= expected.size(); }));
    EXPECT_EQ(m_board.ReceivedBytes(), expected);
    ReceiverReadout readout = m_receiver.Readout();
    EXPECT_STREQ(readout.firmwareVersion, CSimBoard::kFirmwareVersion);
    EXPECT_STREQ(readout.serialNumber, CSimBoard::kSerialNumber);
}

TEST_F(SimulatedBoardLinkTest, WholeSweepOfTwoChannelsLandsInReceiverState) {
    SweepChannels({0, 5}); // channels 1 and 6: 750 records each
    ASSERT_TRUE(WaitUntil([&] { return m_target.SweepsDone() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return !m_receiver.Readout().sweepRunning; }));
    EXPECT_EQ(m_target.NewReadings(), 150);
    // 1 + 2 * (1 + 750) + 1 = 1504 packets: the board's start message, then for each channel one
    // frequency message and 750 records, then the closing end message.
    EXPECT_EQ(m_thread.PacketsDispatched(), 1u + 2u * (1u + 750u) + 1u);

    // A second board with the same seed, told the same, produced the same readings.
    CSimBoard twin(kSeed);
    Bytes command = m_board.ReceivedBytes();
    twin.Receive(command.data(), command.size());
    Bytes frame;
    CParser parser;
    std::vector<Bytes> readings;
    while (twin.NextFrame(frame)) {
        // Each frame is fed to the parser on its own and must complete exactly at its last byte.
        // ResetReceiver is needed because a completed parser ignores further bytes.
        for (std::uint8_t b : frame)
            parser.PutByte(b);
        ASSERT_EQ(parser.m_state, CParser::StateComplete);
        // Only type 11 frames carry records. The first 33 bytes of the payload are one board
        // record.
        if (parser.m_type == 11)
            readings.emplace_back(parser.m_data, parser.m_data + 33);
        parser.ResetReceiver();
    }
    ASSERT_EQ(readings.size(), 1500u);

    CompletedSweep sweep = m_receiver.CopyCompletedSweep();
    ASSERT_EQ(sweep.channelCount, 2);
    ASSERT_EQ(sweep.recordsPerChannel, 750);
    EXPECT_EQ(sweep.frequencyList[0], 48240u);
    EXPECT_EQ(sweep.frequencyList[1], 48740u);
    std::int16_t peak = kPowerFloor;
    for (int slot = 0; slot < 2; ++slot) {
        for (int index = 0; index < 750; ++index) {
            // Readings are kept in slot order, so slot 1, record 3 is readings[753].
            const Bytes& want = readings[static_cast<std::size_t>(slot * 750 + index)];
            const BoardRecord& got = sweep.Record(slot, index);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), got.begin()))
                << "slot " << slot << " record " << index;
            // Bytes 31 and 32 of a record hold the total power, little-endian. The peak starts at
            // kPowerFloor.
            peak = std::max(peak, static_cast<std::int16_t>(got[31] | (got[32] << 8)));
        }
    }
    EXPECT_EQ(sweep.sweepMaxPower, peak);
}

} // namespace
} // namespace wabrin
