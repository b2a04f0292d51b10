// Commands to the board: exact frames, the single-frame transmit buffer and its
// event, the channel table and the sweep command built from the stored selection.
#include "ProtocolFixtures.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace wabrin {
namespace {

using test::Bytes;

// Checks without blocking, because the time-out is zero, whether the buffer's event descriptor
// reports readable input. It is true only when poll reports that one descriptor with POLLIN set.
bool EventReadable(const CTransmitBuffer& buffer) {
    pollfd fd{buffer.EventFd(), POLLIN, 0};
    return poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
}

// SendCommand takes the payload length, the payload pointer and the type, in that order. Each
// expected frame opens with 11 12, carries the type and payload, puts one byte before the closing
// 11 13, and is six bytes long when there is no payload.
TEST(Commands, HandshakeCommandsAreFramedExactly) {
    CTransmitBuffer buffer;
    EXPECT_TRUE(SendCommand(0, nullptr, 1, buffer));
    // Taken empties the slot, so the second command is compared on its own and not against the
    // first frame.
    EXPECT_EQ(test::Taken(buffer), (Bytes{0x11, 0x12, 0x01, 0x00, 0x11, 0x13}));
    const std::uint8_t three = 0x03;
    SendCommand(1, &three, 3, buffer);
    EXPECT_EQ(test::Taken(buffer), (Bytes{0x11, 0x12, 0x03, 0x03, 0x00, 0x11, 0x13}));
}

TEST(TransmitBuffer, LatestFrameWinsAndTheEventIsReadableOnlyWhileOneWaits) {
    CTransmitBuffer buffer;
    ASSERT_GE(buffer.EventFd(), 0);
    EXPECT_FALSE(EventReadable(buffer));
    Bytes frame;
    EXPECT_FALSE(buffer.Take(frame));

    // Both commands are placed before any Take. The slot holds one frame, so type 8 replaces type
    // 1, and the event stays readable until Take.
    SendCommand(0, nullptr, 1, buffer);
    SendCommand(0, nullptr, 8, buffer);
    EXPECT_TRUE(buffer.IsSignalled());
    EXPECT_TRUE(EventReadable(buffer));
    ASSERT_TRUE(buffer.Take(frame));
    EXPECT_EQ(frame, (Bytes{0x11, 0x12, 0x08, 0x00, 0x11, 0x13}));
    // Take hands over the frame and clears both the signal and the event, so a second Take finds
    // nothing.
    EXPECT_FALSE(buffer.IsSignalled());
    EXPECT_FALSE(EventReadable(buffer));
    EXPECT_FALSE(buffer.Take(frame));
}

TEST(TransmitBuffer, FrameLongerThanTheSlotKeepsItsFirst128Bytes) {
    CTransmitBuffer buffer;
    Bytes data(200);
    // Values run from 0x20 to 0x5F, so no payload byte is 0x11, the byte that the sweep tests show
    // going out stuffed as 11 14.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(0x20 + i % 64);
    SendCommand(static_cast<std::uint32_t>(data.size()), data.data(), 13, buffer);
    Bytes frame = test::Taken(buffer);
    // The 200-byte payload framed whole is longer than the slot. The slot keeps kFrameCapacity
    // bytes, which the next line takes to be 128, and drops the rest, the closing 11 13 included.
    ASSERT_EQ(frame.size(), CTransmitBuffer::kFrameCapacity);
    const Bytes whole = BuildFrame(13, data.data(), data.size());
    EXPECT_EQ(frame, Bytes(whole.begin(), whole.begin() + 128));
}

TEST(ChannelTable, RecordsPerChannelFollowTheChannelCount) {
    // Records per channel fall as channels rise: 7 to 10 channels all get 200, 11 and 12 get 150,
    // and 13 up to 26 get 100.
    const std::pair<int, int> cases[] = {{1, 1000}, {2, 750},  {3, 500},  {4, 400},
                                         {5, 300},  {6, 250},  {7, 200},  {10, 200},
                                         {11, 150}, {12, 150}, {13, 100}, {26, 100}};
    for (auto [count, records] : cases)
        EXPECT_EQ(RecordsPerChannelFor(count), records) << count;
}

TEST(ChannelTable, ChannelNumbersComeFromExactFrequencies) {
    // Only exact table frequencies map to a channel. 48200, just below channel 1, and 0 both give
    // 0.
    const std::pair<std::uint32_t, int> cases[] = {{48240, 1},    {49440, 13},  {49680, 14},
                                                   {103600, 36},  {106400, 64}, {114900, 149},
                                                   {116100, 161}, {48200, 0},   {0, 0}};
    for (auto [frequency, channel] : cases)
        EXPECT_EQ(ChannelNumberOf(frequency), channel) << frequency;
    // The table follows its rule: 100 apart up to 13, 400 apart in each 5 GHz block.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(ChannelTable[i].frequency, 48240u + 100u * i);
    for (int i = 14; i < 22; ++i)
        EXPECT_EQ(ChannelTable[i].frequency, 103600u + 400u * (i - 14));
    for (int i = 22; i < 26; ++i)
        EXPECT_EQ(ChannelTable[i].frequency, 114900u + 400u * (i - 22));
}

// Each test installs an in-memory profile and scripted prompts through the scope members, so
// stored selections and any shown messages stay inside the fixture.
class Sweep : public ::testing::Test {
protected:
    void Select(std::initializer_list<int> indices) {
        for (int i : indices)
            WriteChannelSelection(i, 1);
    }
    // Builds the expected sweep command: a two-byte little-endian record count, a one-byte channel
    // count, then each frequency in four little-endian bytes.
    static Bytes Frame13(std::uint16_t records, std::initializer_list<std::uint32_t> list) {
        Bytes data;
        test::PutLe(data, records, 2);
        data.push_back(static_cast<std::uint8_t>(list.size()));
        for (std::uint32_t f : list)
            test::PutLe(data, f, 4);
        return BuildFrame(13, data.data(), data.size());
    }

    CMemoryProfile m_profile;
    CProfileScope m_profileScope{m_profile};
    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
    CReceiverState m_receiver;
    CTransmitBuffer m_transmit;
};

TEST_F(Sweep, SelectionIsStoredUnderScanListEntries) {
    WriteChannelSelection(0, 1);
    WriteChannelSelection(25, 1);
    WriteChannelSelection(25, 0);
    // Each index has its own ScanList entry. Writing 0 after 1 leaves the entry present with the
    // value 0 instead of removing it.
    EXPECT_EQ(m_profile.GetProfileInt("QelWabrin", "ScanList0", -1), 1);
    EXPECT_EQ(m_profile.GetProfileInt("QelWabrin", "ScanList25", -1), 0);
    EXPECT_EQ(ReadChannelSelection(7), 0); // missing entries read as not selected
}

TEST_F(Sweep, ChannelsOneSixElevenAndThirtySixGiveCountFourAndFourHundredRecords) {
    // By the table rules, indices 0, 5, 10 and 14 are 48240, 48740, 49240 and 103600. Four
    // channels give 400 records per channel, and the frequencies follow in ascending index order.
    Select({10, 0, 14, 5}); // stored out of order, sent in table order
    ASSERT_TRUE(StartSweep(m_receiver, m_transmit));
    EXPECT_EQ(test::Taken(m_transmit),
              (Bytes{0x11, 0x12, 0x0D, 0x90, 0x01, 0x04, 0x70, 0xBC, 0x00, 0x00, 0x64, 0xBE, 0x00,
                     0x00, 0x58, 0xC0, 0x00, 0x00, 0xB0, 0x94, 0x01, 0x00, 0x00, 0x11, 0x13}));
    ReceiverReadout r = m_receiver.Readout();
    EXPECT_EQ(r.channelCount, 4);
    EXPECT_EQ(r.recordsPerChannel, 400);
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(Sweep, SeventeenChannelsSendTheCountByteStuffed) {
    // By the channel table, seventeen channels get 100 records per channel. The count 17 is 0x11,
    // so it goes out stuffed as 11 14, which is the one byte beyond the unstuffed 6 + 3 + 68 = 77.
    for (int i = 0; i < 17; ++i)
        WriteChannelSelection(i, i == 3 ? 5 : 1); // any non-zero value selects
    ASSERT_TRUE(StartSweep(m_receiver, m_transmit));
    Bytes frame = test::Taken(m_transmit);
    ASSERT_EQ(frame.size(), 6u + 3 + 4 * 17 + 1);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 7),
              (Bytes{0x11, 0x12, 0x0D, 0x64, 0x00, 0x11, 0x14}));
    EXPECT_EQ(m_receiver.Readout().channelCount, 17);
}

TEST_F(Sweep, NoChannelSelectedGivesTheMessageEveryTimeAndSendsNothing) {
    // The value 750 is set first so that the checks below show a failed start still writes 0
    // channels and 200 records per channel.
    m_receiver.WithLock([](ReceiverState& s) { return s.recordsPerChannel = 750; });
    for (int attempt = 0; attempt < 2; ++attempt) {
        // StartSweep returns a Status whose error carries the text. The second attempt shows the
        // refusal repeats each time.
        const Status started = StartSweep(m_receiver, m_transmit);
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().Text(), "No Channels Selected. Go to Scan List Dialog.");
    }
    EXPECT_TRUE(m_prompts.m_messages.empty()); // the collector shows it, not the link
    EXPECT_FALSE(m_transmit.IsSignalled());
    ReceiverReadout r = m_receiver.Readout();
    EXPECT_EQ(r.channelCount, 0);
    EXPECT_EQ(r.recordsPerChannel, 200);
    EXPECT_EQ(r.frequencyList[0], 48200u); // the list itself is untouched
}

TEST_F(Sweep, ListEntriesPastTheSelectedChannelsKeepTheirValues) {
    // One channel gives 1000 records. Only list entry 0 is overwritten, and entries 1 and 4 keep
    // the values they held before.
    Select({25});
    ASSERT_TRUE(StartSweep(m_receiver, m_transmit));
    EXPECT_EQ(test::Taken(m_transmit), Frame13(1000, {116100}));
    ReceiverReadout r = m_receiver.Readout();
    EXPECT_EQ(r.frequencyList[0], 116100u);
    EXPECT_EQ(r.frequencyList[1], 48600u);
    EXPECT_EQ(r.frequencyList[4], 49800u);
}

} // namespace
} // namespace wabrin
