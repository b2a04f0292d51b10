// Which end of a sweep yields a point: only the end of a sweep this collector asked
// for, once; and the entries of the table that no reading of that sweep reached read
// as no signal instead of as whatever an earlier sweep (or nothing) left there.
#include "ProtocolFixtures.h"
#include "link/LinkTestSupport.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"

#include <gtest/gtest.h>

namespace wabrin {
namespace {

using namespace test;

class OwnSweep_ : public ::testing::Test {
protected:
    // Channels 1 and 6: two slots of 750 records each.
    void AskForSweep() {
        m_profile.WriteProfileInt("QelWabrin", "ScanList0", 1);
        m_profile.WriteProfileInt("QelWabrin", "ScanList5", 1);
        ASSERT_TRUE(StartSweep(m_receiverState, m_transmit));
    }

    static Bytes Filler() {
        Bytes record(kBoardRecordSize, 0);
        SetTotalPower(record.data(), kPowerFloor);
        return record;
    }
    static Bytes RecordOf(const CompletedSweep& sweep, int slot, int index) {
        const BoardRecord& r = sweep.Record(slot, index);
        return Bytes(r.begin(), r.end());
    }

    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
    CMemoryProfile m_profile;
    CProfileScope m_profileScope{m_profile};
    CReceiverState m_receiverState;
    CTransmitBuffer m_transmit;
    CBoardFeed m_feed{m_receiverState, m_transmit};
};

TEST_F(OwnSweep_, OnlyTheEndOfASweepAskedForAndStartedYieldsOneSweep) {
    const Bytes end = FrequencyMessage(0);
    struct Case {
        const char* name;
        bool bAsk;
        Bytes stream;
        bool bYields;
    } const cases[] = {
        {"an end without any sweep asked for", false, Concat({BoardMessage(13), end}), false},
        {"an end before the board started the sweep asked for", true, end, false},
        {"the board's whole sweep after the command", true, Concat({BoardMessage(13), end}), true},
        {"an end with a broken check byte", true,
         Concat({BoardMessage(13), Bytes{0x11, 0x12, 12, 0, 0, 0, 0, 0x55, 0x11, 0x13}}), false},
    };
    for (const Case& c : cases) {
        m_receiverState.Reset();
        if (c.bAsk)
            AskForSweep();
        m_feed.Feed(c.stream);
        EXPECT_EQ(m_receiverState.TakeCompletedSweep().has_value(), c.bYields) << c.name;
    }
}

TEST_F(OwnSweep_, ASweepIsTakenOnceHoweverManyEndsFollow) {
    AskForSweep();
    m_feed.Feed(Concat(
        {BoardMessage(13), FrequencyMessage(48240), RecordMessage(0, -800), FrequencyMessage(0)}));
    ASSERT_TRUE(m_receiverState.TakeCompletedSweep());
    for (int i = 0; i < 200; ++i)
        m_feed.Feed(FrequencyMessage(0));
    EXPECT_FALSE(m_receiverState.TakeCompletedSweep());
    // The board starting a sweep of its own accord changes nothing either.
    m_feed.Feed(Concat({BoardMessage(13), FrequencyMessage(0)}));
    EXPECT_FALSE(m_receiverState.TakeCompletedSweep());
}

TEST_F(OwnSweep_, EntriesWithoutAReadingInTheSweepAreFillerRecords) {
    // An earlier sweep left readings all over both slots.
    AskForSweep();
    Bytes earlier = Concat({BoardMessage(13)});
    for (std::uint32_t frequency : {48240u, 48740u}) {
        Append(earlier, FrequencyMessage(frequency));
        for (std::uint16_t k = 0; k < 750; ++k)
            Append(earlier, RecordMessage(k, -700));
    }
    Append(earlier, FrequencyMessage(0));
    m_feed.Feed(earlier);
    ASSERT_TRUE(m_receiverState.TakeCompletedSweep());

    // This sweep reaches two entries of slot 0 and none of slot 1.
    AskForSweep();
    m_feed.Feed(Concat({BoardMessage(13), FrequencyMessage(48240), RecordMessage(3, -900),
                        RecordMessage(749, -950), FrequencyMessage(0)}));
    const std::optional<CompletedSweep> sweep = m_receiverState.TakeCompletedSweep();
    ASSERT_TRUE(sweep);
    ASSERT_EQ(sweep->channelCount, 2);
    ASSERT_EQ(sweep->recordsPerChannel, 750);
    EXPECT_EQ(RecordOf(*sweep, 0, 3), RecordBytes(3, -900));
    EXPECT_EQ(RecordOf(*sweep, 0, 749), RecordBytes(749, -950));
    for (auto [slot, index] : {std::pair{0, 0}, {0, 4}, {0, 748}, {1, 0}, {1, 749}})
        EXPECT_EQ(RecordOf(*sweep, slot, index), Filler()) << slot << "," << index;
    EXPECT_EQ(TotalPower(sweep->Record(1, 0)), -2000);
}

} // namespace
} // namespace wabrin
