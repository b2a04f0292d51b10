// The dispatcher: board messages, fed as bytes through the receiver, and what they
// do to the receiver state, the notifications and the replies to the board.
#include "ProtocolFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace wabrin {
namespace {

using namespace test;

// Feeds board bytes through CBoardFeed into the receiver, with a recording target attached so that
// every posted notification can be counted and inspected.
class Dispatcher : public ::testing::Test {
protected:
    Dispatcher() { m_receiver.SetNotifyTarget(&m_target); }

    void Feed(const Bytes& bytes) { m_feed.Feed(bytes); }
    // Runs the lambda under the receiver's lock and passes its result back; every lambda below
    // returns a value.
    template <class F> auto State(F&& f) { return m_receiver.WithLock(f); }
    // Every entry is zeroed before the copy, so the entries past the given frequencies hold 0, and
    // a record filed under frequency 0 lands in the first of them.
    void SetList(std::initializer_list<std::uint32_t> frequencies) {
        State([&](ReceiverState& s) {
            std::fill(std::begin(s.frequencyList), std::end(s.frequencyList), 0u);
            std::copy(frequencies.begin(), frequencies.end(), s.frequencyList);
            s.channelCount = static_cast<std::uint8_t>(frequencies.size());
            return 0;
        });
    }
    // Copies the 33 bytes of one record-table entry while holding the lock.
    Bytes Record(int slot, int index) {
        return State([&](ReceiverState& s) {
            return Bytes(s.recordTable[slot][index], s.recordTable[slot][index] + 33);
        });
    }

    CReceiverState m_receiver;
    CTransmitBuffer m_transmit;
    CRecordingTarget m_target;
    CBoardFeed m_feed{m_receiver, m_transmit};
};

TEST_F(Dispatcher, WholeSweepOfChannelsOneAndSixFillsTwoSlotsAndEndsOnce) {
    SetList({48240, 48740});
    State([](ReceiverState& s) { return s.recordsPerChannel = 750; });
    // Two channels of 750 records make 1500 readings, which give 150 new-readings notifications at
    // one per ten. The closing zero frequency posts one sweep-done, and it is the last
    // notification.
    Bytes stream = BoardMessage(13);
    for (std::uint32_t frequency : {48240u, 48740u}) {
        Append(stream, FrequencyMessage(frequency));
        for (int k = 0; k < 750; ++k)
            Append(stream,
                   RecordMessage(static_cast<std::uint16_t>(k),
                                 static_cast<std::int16_t>(frequency == 48240 ? -k : -1000 - k)));
    }
    Append(stream, FrequencyMessage(0));
    Feed(stream);

    EXPECT_EQ(m_target.Count(kNotifyNewReadings), 150u);
    EXPECT_EQ(m_target.Count(kNotifySweepDone), 1u);
    EXPECT_EQ(m_target.Posted().back(), kNotifySweepDone);
    EXPECT_EQ(Record(0, 0), RecordBytes(0, 0));
    EXPECT_EQ(Record(0, 749), RecordBytes(749, -749));
    EXPECT_EQ(Record(1, 0), RecordBytes(0, -1000));
    EXPECT_EQ(Record(1, 749), RecordBytes(749, -1749));
    ReceiverReadout r = m_receiver.Readout();
    EXPECT_FALSE(r.sweepRunning);
    EXPECT_EQ(r.recordCount, 1500);
    EXPECT_EQ(r.currentFrequency, 0u);
    // Slot 0 received powers 0 down to -749, so its maximum and the sweep maximum are both 0. Slot
    // 1 received -1000 down to -1749, so its maximum is -1000. Slot 2 received nothing and stays
    // at the floor.
    EXPECT_EQ(r.sweepMaxPower, 0);
    EXPECT_EQ(r.slotMaxPower[0], 0);
    EXPECT_EQ(r.slotMaxPower[1], -1000);
    EXPECT_EQ(r.slotMaxPower[2], kPowerFloor);

    // The completed copy holds channelCount times recordsPerChannel records, here 2 × 750.
    CompletedSweep sweep = m_receiver.CopyCompletedSweep();
    EXPECT_EQ(sweep.channelCount, 2);
    EXPECT_EQ(sweep.recordsPerChannel, 750);
    ASSERT_EQ(sweep.records.size(), 1500u);
    EXPECT_EQ(Bytes(sweep.Record(1, 749).begin(), sweep.Record(1, 749).end()),
              RecordBytes(749, -1749));
}

// Packets that must leave the state, the notifications and the transmit buffer as
// they were.
struct IgnoredCase {
    const char* name;
    Bytes stream;
};
// Test listings name the case instead of dumping its bytes.
void PrintTo(const IgnoredCase& c, std::ostream* os) {
    *os << c.name;
}

class IgnoredPackets : public Dispatcher, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredPackets, ChangeNothing) {
    State([](ReceiverState& s) { return s.hNotifyWnd = nullptr; });
    ReceiverReadout before = m_receiver.Readout();
    m_receiver.SetNotifyTarget(&m_target);
    Feed(GetParam().stream);
    ReceiverReadout after = m_receiver.Readout();
    // Besides the readout, nothing may be posted or queued for the board, and entry 7 of slot 5
    // must stay zeroed.
    EXPECT_TRUE(before == after);
    EXPECT_TRUE(m_target.Posted().empty());
    EXPECT_FALSE(m_transmit.IsSignalled());
    EXPECT_EQ(Record(5, 7), Bytes(33, 0));
}

// XOR with 0x40 always changes the byte, so whatever the original check was, it no longer matches.
Bytes WithWrongCheck(Bytes frame) {
    frame[frame.size() - 3] ^= 0x40; // the check byte sits before 11 13
    return frame;
}

// The last argument turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, IgnoredPackets,
    ::testing::Values(
        IgnoredCase{"SweepStartWithWrongCheckByte", WithWrongCheck(BoardMessage(13))},
        IgnoredCase{"RecordWithWrongCheckByte", WithWrongCheck(RecordMessage(7, 100))},
        IgnoredCase{"FirmwareWithWrongCheckByte", WithWrongCheck(BoardMessage(1, {'9', 0}))},
        IgnoredCase{"EmptyPacketWhoseCheckIsItsType", {0x11, 0x12, 0x01, 0x11, 0x13}},
        IgnoredCase{"UnknownType", BoardMessage(0x2A, {1, 2, 3, 4})},
        IgnoredCase{"UnknownTypeZeroWithoutPayload", {0x11, 0x12, 0x00, 0x11, 0x13}}),
    [](const ::testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

TEST_F(Dispatcher, RecordsAreFiledUnderTheLatestAnnouncedFrequency) {
    // The list is 48240, 48740, 48240, then zeros. With no frequency announced, the first record
    // goes to slot 3, the first zero entry. 48240 always means slot 0, never slot 2, and the
    // unlisted 103600 goes to slot 31.
    SetList({48240, 48740, 48240});
    Feed(RecordMessage(3, -50)); // before any message 12: looks for 0, the first free slot
    Feed(FrequencyMessage(48740));
    Feed(RecordMessage(4, -60));
    Feed(FrequencyMessage(48240)); // the first equal entry wins
    Feed(RecordMessage(5, -70));
    Feed(FrequencyMessage(103600)); // not in the list
    Feed(RecordMessage(6, -80));
    EXPECT_EQ(Record(3, 3), RecordBytes(3, -50));
    EXPECT_EQ(Record(1, 4), RecordBytes(4, -60));
    EXPECT_EQ(Record(0, 5), RecordBytes(5, -70));
    EXPECT_EQ(Record(2, 5), Bytes(33, 0));
    EXPECT_EQ(Record(31, 6), RecordBytes(6, -80));
}

TEST_F(Dispatcher, RangePowerIsTheLargestNonZeroValueAboveTheFloor) {
    struct Case {
        std::initializer_list<std::int16_t> ranges;
        std::int16_t expected;
    };
    // Zeros are skipped and the largest remaining value above kPowerFloor wins: -1500 in the first
    // case, and 300 in the last, where 5 and -1 lose. The third case shows that -2000 is not above
    // the floor, so the floor is at least -2000.
    const Case cases[] = {
        {{0, -1700, 0, -1500, -2100}, -1500},
        {{0, 0, 0, 0, 0}, kPowerFloor},
        {{-2100, -2000, -3000, 0, 0}, kPowerFloor},
        {{5, 0, -1, 0, 300}, 300},
    };
    for (const Case& c : cases) {
        Feed(RecordMessage(1, -900, c.ranges));
        EXPECT_EQ(m_receiver.Readout().lastRangePower, c.expected);
    }
}

TEST_F(Dispatcher, MaximaStartAtTheFloorOnEachSweepStartAndOnlyRise) {
    Feed(BoardMessage(13));
    Feed(FrequencyMessage(48200)); // slot 0 of the initial list
    // Powers -1200, -800, -800 and -1000 leave the last power at -1000 and the maxima at -800. The
    // range maximum comes from the second range value, -900.
    for (std::int16_t power : {-1200, -800, -800, -1000})
        Feed(RecordMessage(0, power, {0, -900, 0, 0, 0}));
    ReceiverReadout r = m_receiver.Readout();
    EXPECT_EQ(r.lastPower, -1000);
    EXPECT_EQ(r.sweepMaxPower, -800);
    EXPECT_EQ(r.slotMaxPower[0], -800);
    EXPECT_EQ(r.slotMaxRangePower[0], -900);
    EXPECT_EQ(r.slotMaxPower[1], kPowerFloor);

    // A second start restarts counts and maxima; the table keeps its entries.
    Feed(BoardMessage(13));
    r = m_receiver.Readout();
    EXPECT_TRUE(r.sweepRunning);
    EXPECT_EQ(r.recordCount, 0);
    EXPECT_EQ(r.sweepMaxPower, kPowerFloor);
    EXPECT_EQ(r.slotMaxPower[0], kPowerFloor);
    EXPECT_EQ(r.slotMaxRangePower[0], kPowerFloor);
    // Every reading used index 0, so that entry holds the last one, -1000.
    EXPECT_EQ(Record(0, 0), RecordBytes(0, -1000, {0, -900, 0, 0, 0}));
}

TEST_F(Dispatcher, EveryTenthRecordNotifiesAndTheCountWrapsOntoAMultipleOfTen) {
    for (int k = 1; k <= 20; ++k) {
        Feed(RecordMessage(static_cast<std::uint16_t>(k), -100));
        // After k readings there have been k/10 notifications, so readings 10 and 20 each add one.
        EXPECT_EQ(m_target.Count(kNotifyNewReadings), static_cast<std::size_t>(k / 10)) << k;
    }
    // The count is forced to 65534. The next reading makes 65535 and posts nothing, and the one
    // after wraps to 0, which counts as a multiple of ten and notifies.
    State([](ReceiverState& s) { return s.recordCount = 65534; });
    Feed(RecordMessage(1, -100)); // 65535
    EXPECT_EQ(m_target.Count(kNotifyNewReadings), 2u);
    Feed(RecordMessage(2, -100)); // wraps to 0, a multiple of ten
    EXPECT_EQ(m_target.Count(kNotifyNewReadings), 3u);
    EXPECT_EQ(m_receiver.Readout().recordCount, 0);
}

// An index past the table has no entry: nothing is written anywhere, but the reading
// still counts and still moves the last values and the maxima.
TEST_F(Dispatcher, RecordIndexPastTheTableIsNotStoredButStillCounts) {
    Feed(BoardMessage(13));
    Feed(FrequencyMessage(103600)); // slot 31, the last one
    // Indices 1000, 1001 and 65535 have no table entry, yet slot 31's maxima still take -300 and,
    // for the range, -400.
    for (std::uint16_t index : {1000, 1001, 65535})
        Feed(RecordMessage(index, -300, {0, -400, 0, 0, 0}));
    bool tableEmpty = State([](const ReceiverState& s) {
        const std::uint8_t* p = &s.recordTable[0][0][0];
        // Scans the whole record table as raw bytes to show that nothing was written.
        return std::all_of(p, p + sizeof s.recordTable, [](std::uint8_t b) { return b == 0; });
    });
    EXPECT_TRUE(tableEmpty);
    ReceiverReadout r = m_receiver.Readout();
    EXPECT_EQ(r.recordCount, 3);
    EXPECT_EQ(r.lastPower, -300);
    EXPECT_EQ(r.sweepMaxPower, -300);
    EXPECT_EQ(r.slotMaxPower[31], -300);
    EXPECT_EQ(r.slotMaxRangePower[31], -400);
}

TEST_F(Dispatcher, FrequencyAnnouncementChangesOnlyTheFrequencyAndZeroEndsTheSweep) {
    Feed(BoardMessage(13));
    ReceiverReadout before = m_receiver.Readout();
    Feed(FrequencyMessage(49680));
    ReceiverReadout after = m_receiver.Readout();
    EXPECT_EQ(after.currentFrequency, 49680u);
    // Copying the old frequency back lets the whole readout be compared, which shows that nothing
    // else moved.
    after.currentFrequency = before.currentFrequency;
    EXPECT_TRUE(before == after);
    EXPECT_TRUE(m_target.Posted().empty());

    Feed(FrequencyMessage(0));
    Feed(FrequencyMessage(0)); // also when no sweep runs
    // Each zero frequency posts sweep-done, whether a sweep runs or not. The earlier start and
    // announcement posted nothing.
    EXPECT_EQ(m_target.Posted(), (std::vector<unsigned>{kNotifySweepDone, kNotifySweepDone}));
    EXPECT_FALSE(m_receiver.Readout().sweepRunning);
}

// The site view must never find the sweep stopped before its store is queued.
TEST_F(Dispatcher, SweepEndIsPostedWhileTheSweepStillShowsRunning) {
    struct CPeekingTarget : CNotifyTarget {
        CReceiverState* pReceiver = nullptr;
        std::vector<bool> runningAtPost;
        // Reads the state from inside PostNotify, so it records the sweep flag as it stands at the
        // moment sweep-done is posted.
        void PostNotify(unsigned) override {
            runningAtPost.push_back(pReceiver->Readout().sweepRunning);
        }
    } target;
    target.pReceiver = &m_receiver;
    m_receiver.SetNotifyTarget(&target);
    Feed(BoardMessage(13));
    Feed(FrequencyMessage(0));
    EXPECT_EQ(target.runningAtPost, std::vector<bool>{true});
    EXPECT_FALSE(m_receiver.Readout().sweepRunning);
}

// A packet dispatched from inside a notification (while another is being dispatched)
// is refused by the busy flag instead of deadlocking or nesting.
TEST_F(Dispatcher, PacketDispatchedFromInsideANotificationIsRefused) {
    struct CReentrantTarget : CNotifyTarget {
        CReceiverState* pReceiver = nullptr;
        CTransmitBuffer* pTransmit = nullptr;
        // Calls DispatchPacket from within PostNotify with a one-byte payload equal to the type.
        // This is the check-only form that ShortPayload uses for type 11.
        void PostNotify(unsigned) override {
            const std::uint8_t check = 13;
            DispatchPacket(*pReceiver, *pTransmit, 13, &check, 1);
        }
    } target;
    target.pReceiver = &m_receiver;
    target.pTransmit = &m_transmit;
    m_receiver.SetNotifyTarget(&target);
    // The zero frequency posts sweep-done, which attempts the nested sweep start. sweepMaxPower
    // staying 0 shows that start was refused.
    Feed(FrequencyMessage(0));
    EXPECT_EQ(m_receiver.Readout().sweepMaxPower, 0); // a sweep start would set the floor
    Feed(BoardMessage(13)); // outside a notification the same packet is taken
    EXPECT_EQ(m_receiver.Readout().sweepMaxPower, kPowerFloor);
}

TEST_F(Dispatcher, NotificationsAreDroppedWithoutATarget) {
    m_receiver.SetNotifyTarget(nullptr);
    Feed(BoardMessage(13));
    for (int k = 0; k < 10; ++k)
        Feed(RecordMessage(static_cast<std::uint16_t>(k), -100));
    Feed(FrequencyMessage(0));
    // Without a target, the count and the sweep flag still change; only the notifications are
    // dropped.
    EXPECT_TRUE(m_target.Posted().empty());
    EXPECT_EQ(m_receiver.Readout().recordCount, 10);
    EXPECT_FALSE(m_receiver.Readout().sweepRunning);
}

TEST_F(Dispatcher, HandshakeMessagesStoreTheTextsAndAnswerWithTheNextCommand) {
    struct Case {
        const char* what;
        Bytes message;
        Bytes reply;
        std::string serial;
        std::string firmware;
    };
    // Forty characters are more than the field keeps: 31 are stored, and byte 31 stays zero.
    const std::string longText(40, 'v');
    // Firmware is answered with command 2, the serial with command 8, and status with command 3
    // carrying 03, so each message requests the next step of the handshake.
    const Case cases[] = {
        {"firmware",
         BoardMessage(1, {'2', '.', '1', '7', 0}),
         {0x11, 0x12, 0x02, 0x00, 0x11, 0x13},
         "XXXXXX",
         "2.17"},
        {"firmware past 31 characters is cut",
         BoardMessage(1, Bytes(longText.begin(), longText.end())),
         {0x11, 0x12, 0x02, 0x00, 0x11, 0x13},
         "XXXXXX",
         longText.substr(0, 31)},
        {"ten-character serial keeps eight",
         BoardMessage(2, Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}),
         {0x11, 0x12, 0x08, 0x00, 0x11, 0x13},
         "ABCDEFGH",
         "0.00"},
        {"short serial is stored whole",
         BoardMessage(2, {'Q', '7', '1', '2', 0, 'Z'}),
         {0x11, 0x12, 0x08, 0x00, 0x11, 0x13},
         "Q712",
         "0.00"},
        {"status",
         BoardMessage(8, {1, 1, 2, 3, 4, 5, 6, 7, 8}),
         {0x11, 0x12, 0x03, 0x03, 0x00, 0x11, 0x13},
         "XXXXXX",
         "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset restores the defaults, serial XXXXXX and firmware 0.00, so each case shows only
        // what its own message changed.
        m_receiver.Reset();
        Feed(c.message);
        EXPECT_EQ(Taken(m_transmit), c.reply);
        ReceiverReadout r = m_receiver.Readout();
        EXPECT_EQ(std::string(r.serialNumber), c.serial);
        EXPECT_EQ(std::string(r.firmwareVersion), c.firmware);
        EXPECT_EQ(r.firmwareVersion[31], 0);
        EXPECT_EQ(r.serialNumber[31], 0);
    }
}

TEST_F(Dispatcher, ShortPayloadReadsMissingFieldsAsZero) {
    Feed(FrequencyMessage(48740));
    Feed(BoardMessage(12, {0x34, 0x12})); // two bytes of four
    // The two given bytes form 0x1234, and the two missing upper bytes read as zero, replacing all
    // of 48740.
    EXPECT_EQ(m_receiver.Readout().currentFrequency, 0x1234u);
    // Type 11 with only its check byte still counts as a reading, and its power reads as 0.
    DispatchPacket(m_receiver, m_transmit, 11, Bytes{0x0B}.data(), 1); // check byte only
    EXPECT_EQ(m_receiver.Readout().recordCount, 1);
    EXPECT_EQ(m_receiver.Readout().lastPower, 0);
    DispatchPacket(m_receiver, m_transmit, 0, nullptr, 0); // nothing at all: ignored
    EXPECT_EQ(m_receiver.Readout().recordCount, 1);
}

TEST_F(Dispatcher, ReadersGetConsistentCopiesWhileTheCommunicationThreadDispatches) {
    // Every record's power equals minus the count it brings the sweep to, so any
    // consistent copy shows lastPower == -recordCount.
    Bytes stream = BoardMessage(13);
    Append(stream, FrequencyMessage(48200));
    // Indices run k mod 1000, so the 2000 readings reuse table entries, while the count climbs to
    // 2000 and lastPower reaches -2000.
    for (int k = 1; k <= 2000; ++k)
        Append(stream,
               RecordMessage(static_cast<std::uint16_t>(k % 1000), static_cast<std::int16_t>(-k)));
    Append(stream, FrequencyMessage(0));
    std::thread comm([&] { Feed(stream); });
    bool consistent = true;
    for (;;) {
        ReceiverReadout r = m_receiver.Readout();
        // A zero count is skipped because it holds right after the start, before any record has
        // arrived.
        if (r.recordCount != 0 && r.lastPower != -r.recordCount)
            consistent = false;
        // The reader keeps polling until sweep-done arrives and yields between copies so the
        // feeding thread can progress.
        if (m_target.Count(kNotifySweepDone) == 1)
            break;
        std::this_thread::yield();
    }
    comm.join();
    EXPECT_TRUE(consistent);
    // Only slot 0 was fed, yet the copy holds 5 × 200 records from the fixture's starting channel
    // count and records per channel.
    EXPECT_EQ(m_receiver.CopyCompletedSweep().records.size(), 5u * 200);
}

} // namespace
} // namespace wabrin
