// The simulated board without I/O: its answers in exact bytes, the shape of a sweep,
// believable readings, and what a command 13 during a sweep does.
#include "sim/SimBoard.h"
#include "link/Frame.h"
#include "link/Parser.h"
#include "sim/SimBoardSupport.h"
#include "survey/BoardRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace wabrin {
namespace {

// One handshake case: the bytes fed to the board and the one frame it must send back, empty when
// the board must stay silent.
struct AnswerCase {
    const char* name;
    Bytes command;
    Bytes answer;
};
// Test listings name the case instead of dumping its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class SimBoardAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Takes at most one frame and then requires the queue to be empty, so a wrong answer, a missing
// answer or a second frame each fail the case.
TEST_P(SimBoardAnswerTest, AnswersInExactBytes) {
    CSimBoard board;
    Feed(board, GetParam().command);
    Bytes frame;
    Bytes answer;
    if (board.NextFrame(frame))
        answer = frame;
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_FALSE(board.NextFrame(frame));
}

// SweepCommand lays out two bytes of records per channel, one byte of channel count and four bytes
// per frequency. The short case claims 100 records and 2 channels but carries one frequency byte
// instead of eight, and the board must drop it without answering.
INSTANTIATE_TEST_SUITE_P(
    Handshake, SimBoardAnswerTest,
    ::testing::Values(AnswerCase{"FirmwareVersion",
                                 Command(1),
                                 {0x11, 0x12, 0x01, '2', '.', '4', '1', 0x00, 0x18, 0x11, 0x13}},
                      AnswerCase{"SerialNumber",
                                 Command(2),
                                 {0x11, 0x12, 0x02, 'W', 'B', '1', '0', '4', '7', '2', '9', 0x00,
                                  0x1E, 0x11, 0x13}},
                      AnswerCase{"CommandThreeHasNoAnswer", Command(3, {3}), {}},
                      AnswerCase{"UnknownCommandHasNoAnswer", Command(5), {}},
                      AnswerCase{"ShortSweepCommandIsIgnored", Command(13, {100, 0, 2, 0x70}), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first data byte counts the entries, so n entries need 1 + 8n data bytes in all; for example,
// 3 entries give 25.
TEST(SimBoardTest, StatusMessageHoldsACountAndEightByteEntries) {
    CSimBoard board;
    Feed(board, Command(8));
    std::vector<Packet> packets = Drain(board);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].type, 8);
    ASSERT_FALSE(packets[0].data.empty());
    EXPECT_EQ(packets[0].data.size(), 1u + 8u * packets[0].data[0]);
}

// Feeding the two commands a byte at a time checks that the board keeps a half-received frame
// between Receive calls. CommandCount tallies each type once.
TEST(SimBoardTest, CommandsArriveInPiecesAndInOneRun) {
    CSimBoard board;
    Bytes both = Command(1);
    Bytes second = Command(2);
    both.insert(both.end(), second.begin(), second.end());
    for (std::uint8_t b : both)
        board.Receive(&b, 1);
    std::vector<Packet> packets = Drain(board);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].type, 1);
    EXPECT_EQ(packets[1].type, 2);
    EXPECT_EQ(board.CommandCount(1), 1);
    EXPECT_EQ(board.CommandCount(2), 1);
}

// With 3 channels of 40 records each, the board sends an empty type 13 acknowledgement, then for
// each channel a type 12 with its frequency followed by its 40 type 11 records, then a closing
// type 12 with frequency 0: 1 + 3 × 41 + 1 = 125 packets. Draining to the end finishes the sweep.
TEST(SimBoardTest, SweepAnnouncesEachChannelThenItsRecordsInOrder) {
    const std::vector<std::uint32_t> frequencies = {48240, 48740, 103600};
    CSimBoard board;
    Feed(board, SweepCommand(40, frequencies));
    bool bStuffed = false;
    std::vector<Packet> packets = Drain(board, SIZE_MAX, &bStuffed);
    EXPECT_FALSE(board.SweepRunning());

    ASSERT_EQ(packets.size(), 1u + 3u * 41u + 1u);
    EXPECT_EQ(packets.front().type, 13);
    EXPECT_TRUE(packets.front().data.empty());
    std::size_t at = 1;
    int zeroRanges = 0;
    for (std::uint32_t frequency : frequencies) {
        ASSERT_EQ(packets[at].type, 12);
        EXPECT_EQ(U32(packets[at].data), frequency);
        ++at;
        for (int index = 0; index < 40; ++index, ++at) {
            const Packet& p = packets[at];
            ASSERT_EQ(p.type, 11);
            ASSERT_EQ(p.data.size(), 33u);
            EXPECT_EQ(RecordIndex(p.data.data()), index);
            // Powers are in sixteenths of a dB, so these bounds are -95 and -25 dBm. A range power
            // of 0 means the range is empty; any other value must lie below the record's total and
            // at or above kPowerFloor.
            int total = TotalPower(p.data.data());
            EXPECT_GE(total, -95 * 16);
            EXPECT_LE(total, -25 * 16);
            for (int range = 0; range < kRangePowerCount; ++range) {
                int value = RangePower(p.data.data(), range);
                zeroRanges += value == 0;
                EXPECT_TRUE(value == 0 || (value < total && value >= kPowerFloor));
            }
        }
    }
    EXPECT_EQ(packets.back().type, 12);
    EXPECT_EQ(U32(packets.back().data), 0u);
    // These two checks depend on the readings this default-constructed board produces for these
    // channels: at least one empty range, and at least one record whose bytes needed stuffing.
    EXPECT_GT(zeroRanges, 0);
    EXPECT_TRUE(bStuffed); // some record held a 0x11 and went out stuffed
}

// Twenty sweeps of 50 records on one channel, each averaged in sixteenths of a dB. The highest and
// lowest means must differ by more than 32 (2 dB), while neighbouring sweeps differ by at most 128
// (8 dB).
TEST(SimBoardTest, ChannelPowerWandersFromSweepToSweep) {
    CSimBoard board;
    std::vector<int> means;
    for (int sweep = 0; sweep < 20; ++sweep) {
        Feed(board, SweepCommand(50, {49240}));
        int sum = 0;
        for (const Packet& p : Drain(board))
            if (p.type == 11)
                sum += TotalPower(p.data.data());
        means.push_back(sum / 50);
    }
    auto [lo, hi] = std::minmax_element(means.begin(), means.end());
    EXPECT_GT(*hi - *lo, 2 * 16); // it moves by more than a few dB over a walk
    for (std::size_t i = 1; i < means.size(); ++i)
        EXPECT_LE(std::abs(means[i] - means[i - 1]), 8 * 16); // but never jumps
}

// Draining stops after 30 packets: the acknowledgement, the announcement of 48240 and its first 28
// records. The queued command 1 answer comes out first. The new sweep then replaces the unfinished
// one: acknowledgement, announcement of 114900, three records and the closing frequency 0, so 7
// packets in all. rest[5] is the third record, index 2.
TEST(SimBoardTest, SweepCommandDuringASweepStartsTheNewSweepAtOnce) {
    CSimBoard board;
    Feed(board, SweepCommand(100, {48240, 48740}));
    std::vector<Packet> first = Drain(board, 30);
    ASSERT_EQ(first.size(), 30u);
    Feed(board, Command(1)); // an answer goes before the next reading
    Feed(board, SweepCommand(3, {114900}));
    std::vector<Packet> rest = Drain(board);
    ASSERT_EQ(rest.size(), 1u + 1u + 1u + 3u + 1u);
    EXPECT_EQ(rest[0].type, 1);
    EXPECT_EQ(rest[1].type, 13);
    EXPECT_EQ(rest[2].type, 12);
    EXPECT_EQ(U32(rest[2].data), 114900u);
    EXPECT_EQ(RecordIndex(rest[5].data.data()), 2);
    EXPECT_EQ(U32(rest[6].data), 0u);
    EXPECT_EQ(board.SweepsStarted(), 2u);
}

// A sweep command with a count of zero channels still brackets the sweep: the acknowledgement and
// the closing type 12 with frequency 0, and nothing between them.
TEST(SimBoardTest, SweepOfNoChannelsIsOnlyItsBrackets) {
    CSimBoard board;
    Feed(board, SweepCommand(100, {}));
    std::vector<Packet> packets = Drain(board);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].type, 13);
    EXPECT_EQ(packets[1].type, 12);
    EXPECT_EQ(U32(packets[1].data), 0u);
}

} // namespace
} // namespace wabrin
