// Channel advice on occupancy patterns whose answer can be worked out by hand.
#include "coverage/ChannelAdvice.h"

#include "coverage/CoverageFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wabrin {
namespace {

using Channels = std::vector<int>;

// Builds the options for one country and plan choice by dereferencing FindDomain's result, so the
// code must be one FindDomain knows; an unknown code such as "XX" yields no domain at all.
AdviceOptions In(const char* country, bool bFour = false) {
    AdviceOptions options;
    options.domain = *FindDomain(country);
    options.bFourChannelPlan = bFour;
    return options;
}

bool Contains(const Channels& channels, int c) {
    return std::find(channels.begin(), channels.end(), c) != channels.end();
}

// True when any line of the advice text contains the given text, so a check can quote just the
// start of a line or a phrase inside it.
bool SaysLine(const ChannelAdvice& advice, const std::string& text) {
    const std::vector<std::string> lines = AdviceLines(advice);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// 1, 6 and 11 swept, only 6 busy. Spreading 6's occupancy over its neighbours used to
// recommend 1, 5, 9, 13: channel 5 next to the busy channel, and three channels never
// measured.
TEST(ChannelAdvice, BusySixRanksThePlanChannelsByWhatTheyMeasured) {
    // Each entry is channel, occupancy percent and median peak dBm, the same figures the advice
    // prints as "busy 62 % ... median peak -50 dBm".
    const std::vector<ChannelMeasure> measured = {{1, 0, -80}, {6, 62, -50}, {11, 0, -75}};
    const ChannelAdvice advice = AdviseChannels(measured, In("US"));
    // plan24 is ranked least busy first: 1 and 11 are both at 0 %, and 1's -80 dBm peak is below
    // 11's -75, so 1 leads; 6 at 62 % comes last.
    EXPECT_EQ(advice.plan24, (Channels{1, 11, 6})) << "ties at 0 % by the lower median peak";
    // plan24Channels keeps the plan's channels in channel order, whatever their ranking.
    EXPECT_EQ(advice.plan24Channels, (Channels{1, 6, 11}));
    // Every allowed channel between the plan's channels that was not swept is reported as not
    // measured.
    for (const int c : {2, 3, 4, 5, 7, 8, 9, 10})
        EXPECT_TRUE(Contains(advice.notMeasured, c)) << c;
    EXPECT_FALSE(Contains(advice.notMeasured, 12)) << "not allowed in the US";
    // The -85 dBm in the line is the level above which a reading counts as busy.
    EXPECT_TRUE(SaysLine(advice, "6: busy 62 % of the time at -85 dBm, median peak -50 dBm"));
    EXPECT_TRUE(SaysLine(advice, "Country: US"));
}

// A survey that swept channel 3 alone measured none of the plan's channels.
TEST(ChannelAdvice, ChannelThreeOnlyRecommendsNothingUnmeasured) {
    const std::vector<ChannelMeasure> measured = {{3, 40, -60}};
    const ChannelAdvice advice = AdviseChannels(measured, In("EU"));
    // A plan channel is never ranked unless it was measured, so with only 3 swept both the 2.4 GHz
    // and 5 GHz rankings are empty.
    EXPECT_TRUE(advice.plan24.empty());
    EXPECT_TRUE(advice.ranked5.empty());
    for (const int c : {1, 6, 11, 13, 36})
        EXPECT_TRUE(Contains(advice.notMeasured, c)) << c;
    // Channel 3 still shows up in the text, in a separate list of measured channels outside the
    // plan that the advice never recommends.
    EXPECT_TRUE(SaysLine(advice, "2.4 GHz plan 1, 6, 11: none of its channels measured"));
    EXPECT_TRUE(SaysLine(advice, "2.4 GHz channels measured outside the plan, never "
                                 "recommended (they partly overlap its channels): 3 (busy 40 %)"));
}

// 1, 6 and 11 swept and all busy: the advice stays on them, never on 5, 9 or 13.
TEST(ChannelAdvice, NeverMeasuredChannelsAreNeverRecommended) {
    const std::vector<ChannelMeasure> measured = {{1, 100, -40}, {6, 100, -45}, {11, 100, -42}};
    // Both plans are tried under JP, where 13 is allowed, so the four-channel plan 1, 5, 9, 13 is
    // actually in use in the second pass.
    for (const bool bFour : {false, true}) {
        const ChannelAdvice advice = AdviseChannels(measured, In("JP", bFour));
        for (const int c : advice.plan24)
            EXPECT_TRUE(c == 1 || c == 6 || c == 11) << c;
        for (const int c : {5, 9, 13})
            EXPECT_TRUE(Contains(advice.notMeasured, c)) << c;
    }
    // With occupancy tied at 100 %, the order is by median peak, lowest first: 6 at -45, 11 at
    // -42, then 1 at -40.
    EXPECT_EQ(AdviseChannels(measured, In("US")).plan24, (Channels{6, 11, 1}))
        << "all at 100 %: the lower median peak first";
    // Of the four-channel plan only 1 was measured, so it is the only channel ranked.
    EXPECT_EQ(AdviseChannels(measured, In("JP", true)).plan24, (Channels{1}))
        << "5, 9 and 13 of the four-channel plan were not measured";
}

// 36 quiet, 40 busy 90 %, 44 and 48 busy 10 %: the best 40 MHz block is 44-48, never
// 36-40 for the sake of its quiet 36.
TEST(ChannelAdvice, BondingRanksBlocksByTheirBusiestChannel) {
    const std::vector<ChannelMeasure> measured = {
        {36, 0, -80}, {40, 90, -55}, {44, 10, -70}, {48, 10, -72}};
    const ChannelAdvice advice = AdviseChannels(measured, In("US"));
    // Single channels: 36 at 0 % first, then 44 and 48 tied at 10 %, where 48's lower peak of -72
    // dBm puts it ahead of 44's -70; 40 at 90 % last.
    EXPECT_EQ(advice.ranked5, (Channels{36, 48, 44, 40}));
    // A 40 MHz block is judged by its busiest channel, so 44-48 (worst 10 %) beats 36-40 (worst 90
    // %) even though 36 is the quietest channel.
    EXPECT_EQ(advice.ranked40, (std::vector<Channels>{{44, 48}, {36, 40}}));
    // All four channels measured make up the one 80 MHz block 36-48.
    EXPECT_EQ(advice.ranked80, (std::vector<Channels>{{36, 40, 44, 48}}));
    // None of 36 to 48 is a DFS channel, so the DFS list stays empty.
    EXPECT_TRUE(advice.dfs.empty());
    EXPECT_TRUE(SaysLine(advice, "5 GHz 40 MHz blocks, best first: 44-48 (busiest 44: 10 %), "
                                 "36-40 (busiest 40: 90 %)"));
}

TEST(ChannelAdvice, BlocksTieOnTheirBusiestChannelByTheLouderMedianPeak) {
    // Both 40 MHz blocks have a busiest channel at 20 %; 52-56 holds the louder peak, -60 dBm at
    // 56 against -70 at 60, and so ranks below 60-64.
    const std::vector<ChannelMeasure> measured = {
        {52, 20, -80}, {56, 20, -60}, {60, 20, -70}, {64, 0, -90}};
    const ChannelAdvice advice = AdviseChannels(measured, In("EU"));
    EXPECT_EQ(advice.ranked40, (std::vector<Channels>{{60, 64}, {52, 56}}));
    // All of 52 to 64 are DFS channels, listed in channel order.
    EXPECT_EQ(advice.dfs, (Channels{52, 56, 60, 64}));
    EXPECT_TRUE(SaysLine(advice, "DFS channels measured"));
    // Each DFS channel gets its own indented line ending in "(DFS)".
    EXPECT_TRUE(
        SaysLine(advice, "  64: busy 0 % of the time at -85 dBm, median peak -90 dBm (DFS)"));
}

TEST(ChannelAdvice, OnlyChannelsTheCountryAllowsAreRanked) {
    const std::vector<ChannelMeasure> measured = {
        {13, 0, -90}, {149, 0, -90}, {153, 5, -90}, {36, 50, -60}};
    // Under EU, 149 and 153 are measured but not allowed, so they go to notAllowed; only 36 is
    // ranked, and with 40 unmeasured no 40 MHz block is formed.
    const ChannelAdvice eu = AdviseChannels(measured, In("EU"));
    EXPECT_EQ(eu.ranked5, (Channels{36}));
    EXPECT_EQ(eu.notAllowed, (Channels{149, 153}));
    EXPECT_TRUE(eu.ranked40.empty());
    const ChannelAdvice us = AdviseChannels(measured, In("US", true));
    // Under US, 149 at 0 % and 153 at 5 % are allowed and rank ahead of 36 at 50 %; together they
    // form the one 40 MHz block.
    EXPECT_EQ(us.ranked5, (Channels{149, 153, 36}));
    EXPECT_EQ(us.ranked40, (std::vector<Channels>{{149, 153}}));
    EXPECT_EQ(us.notAllowed, (Channels{13}));
    // The four-channel plan was asked for, but the US does not allow 13, so the request is refused
    // and the advice falls back to 1, 6, 11.
    EXPECT_TRUE(us.bFourChannelRefused);
    EXPECT_EQ(us.plan24Channels, (Channels{1, 6, 11})) << "13 is not allowed in the US";
    EXPECT_TRUE(SaysLine(us, "Four-channel plan 1, 5, 9, 13 not used: US does not allow"));
}

// Asked for, where 13 is allowed: 1, 5, 9, 13; a channel of it next to a busier measured
// channel that partly overlaps it (up to 15 MHz away) is held back.
TEST(ChannelAdvice, FourChannelPlanHoldsBackAChannelNextToABusierOne) {
    const std::vector<ChannelMeasure> measured = {
        {1, 5, -80}, {5, 0, -85}, {6, 62, -50}, {9, 0, -85}, {13, 0, -88}};
    // The UK allows 13, so the requested four-channel plan is used.
    const ChannelAdvice advice = AdviseChannels(measured, In("UK", true));
    EXPECT_EQ(advice.plan24Channels, (Channels{1, 5, 9, 13}));
    // 5 and 9 each sit within 15 MHz of the busier channel 6 (62 %), 5 at one step and 9 at three,
    // so they are held back; 13 at 0 % then ranks ahead of 1 at 5 %.
    EXPECT_EQ(advice.plan24, (Channels{13, 1}));
    EXPECT_EQ(advice.heldBack24, (Channels{5, 9}));
    EXPECT_TRUE(SaysLine(advice, "5: held back, channel 6, 1 step (5 MHz) away, is busier: 62 %"));
    // Without the four-channel request the plan is 1, 6, 11; 11 was not measured, and 1 at 5 %
    // ranks ahead of 6 at 62 %.
    const ChannelAdvice three = AdviseChannels(measured, In("UK"));
    EXPECT_EQ(three.plan24, (Channels{1, 6}));
    EXPECT_TRUE(SaysLine(three, "1: busy 5 % of the time"));
}

// The result counts 5 MHz steps between channel centres: 1 and 6 are 25 MHz apart, giving 5 steps;
// 14 lies 12 MHz above 13, giving 2 steps, and 72 MHz above 1, giving 14.
TEST(ChannelStepsApart, CountsFiveMegahertzStepsAndPlacesChannel14Apart) {
    EXPECT_EQ(ChannelStepsApart(1, 6), 5);
    EXPECT_EQ(ChannelStepsApart(11, 6), 5);
    EXPECT_EQ(ChannelStepsApart(13, 14), 2); // 12 MHz
    EXPECT_EQ(ChannelStepsApart(1, 14), 14); // 72 MHz
}

// Codes match without regard to case; GB and UK both give the UK domain, European countries such
// as DE and NO give EU, and an unknown or empty code gives none.
TEST(Regulatory, CountriesAndLocalesFindTheirDomain) {
    struct Case {
        const char* name;
        const char* domain; // "" for none
    } codes[] = {{"US", "US"}, {"ca", "CA"}, {"GB", "UK"}, {"uk", "UK"}, {"DE", "EU"},
                 {"no", "EU"}, {"JP", "JP"}, {"XX", ""},   {"", ""}};
    for (const Case& c : codes) {
        const std::optional<RegulatoryDomain> d = FindDomain(c.name);
        EXPECT_EQ(d ? std::string(d->code) : "", c.domain) << c.name;
    }
    struct Locale {
        const char* locale;
        const char* domain;
    } locales[] = {{"en_CA.UTF-8", "CA"}, {"fr_FR", "EU"},      {"ja_JP.eucJP@x", "JP"}, {"C", ""},
                   {"C.UTF-8", ""},       {"en_GB.UTF-8", "UK"}};
    for (const Locale& l : locales) {
        // The country is taken from the part of the locale after the underscore, ignoring any
        // encoding or "@" modifier; the C locales name no country and give none.
        const std::optional<RegulatoryDomain> d = DomainOfLocale(l.locale);
        EXPECT_EQ(d ? std::string(d->code) : "", l.domain) << l.locale;
    }
}

TEST(Regulatory, AllowedChannelsPerDomain) {
    // Allowed channels come back in ascending order, 2.4 GHz first and then 5 GHz.
    EXPECT_EQ(AllowedChannels(*FindDomain("US")),
              (Channels{1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  11, 36,
                        40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161}));
    EXPECT_EQ(
        AllowedChannels(*FindDomain("EU")),
        (Channels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 36, 40, 44, 48, 52, 56, 60, 64}));
    EXPECT_TRUE(Allows(*FindDomain("UK"), 161));
    EXPECT_FALSE(Allows(*FindDomain("JP"), 14)) << "802.11b only";
    EXPECT_FALSE(Allows(*FindDomain("JP"), 149));
    EXPECT_TRUE(IsDfsChannel(52));
    EXPECT_FALSE(IsDfsChannel(48));
    EXPECT_FALSE(IsDfsChannel(149));
}

// Each case: the peaks (dBm) of channel 1 at a few points, one point per entry with
// two readings (the peak and -95 dBm), and what the summary gives.
struct TallyCase {
    const char* name;
    std::vector<double> peaks;
    // The peaks from the points are sorted, and the one at nearest rank ceil(n/2) is taken: with
    // -40, -70, -55, -61 the sorted order is -70, -61, -55, -40, and rank 2 gives -61.
    double medianPeakDbm;
    double meanOccupancyPercent; // threshold -85: the peak counts, -95 does not
};

class ChannelTally : public ::testing::TestWithParam<TallyCase> {};

TEST_P(ChannelTally, GivesTheMedianOfThePointsPeaksAndTheirMeanOccupancy) {
    // Each peak becomes a separate point with two readings, so the peak alone decides whether that
    // point is busy 50 % or 0 % of the time.
    CChannelTally tally;
    for (const double peak : GetParam().peaks) {
        test::CScanRecords point;
        point.AddDbm(test::kChannel1, {-95, peak});
        tally.AddPoint(ComputeChannelMetrics(point.Span()));
    }
    const std::vector<ChannelSummary> summary = tally.Result();
    ASSERT_EQ(summary.size(), 1u);
    // points counts the AddPoint calls that included this channel.
    EXPECT_EQ(summary[0].points, GetParam().peaks.size());
    EXPECT_DOUBLE_EQ(summary[0].medianPeakDbm, GetParam().medianPeakDbm);
    EXPECT_DOUBLE_EQ(summary[0].meanOccupancyPercent, GetParam().meanOccupancyPercent);
}

// The median is the nearest rank ceil(n/2), as a point's median reading is.
INSTANTIATE_TEST_SUITE_P(
    Peaks, ChannelTally,
    ::testing::Values(TallyCase{"One", {-60}, -60, 50},
                      TallyCase{"OddCountTakesTheMiddle", {-40, -70, -55}, -55, 50},
                      TallyCase{"EvenCountTakesTheLowerMiddle", {-40, -70, -55, -61}, -61, 50},
                      TallyCase{"SixteenthsKept", {-60, -60.0625}, -60.0625, 50},
                      TallyCase{"PeaksBelowTheThreshold", {-90, -88}, -90, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Channel 6 reads -50 and -60 dBm at two points and nothing at two more that swept it:
// four points, half of them silent, not "2 points, 100 %".
TEST(ChannelTally, CountsPointsThatSweptAChannelAndReceivedNothing) {
    CChannelTally tally;
    for (const double peak : {-50.0, -60.0}) {
        test::CScanRecords point;
        point.AddDbm(test::kChannel6, {peak});
        tally.AddPoint(ComputeChannelMetrics(point.Span()));
    }
    for (int i = 0; i < 2; ++i) {
        test::CScanRecords silent;
        // A silent point still swept channel 6: both of its readings sit at kPowerFloor, so it
        // adds a point with 0 % occupancy and a peak at the floor.
        silent.Add(test::kChannel6, kPowerFloor).Add(test::kChannel6, kPowerFloor);
        tally.AddPoint(ComputeChannelMetrics(silent.Span()));
    }
    const std::vector<ChannelSummary> summary = tally.Result();
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].points, 4u);
    // The mean is (100 + 100 + 0 + 0) / 4 = 50, since each point with a reading above -85 dBm is
    // busy for its only reading.
    EXPECT_DOUBLE_EQ(summary[0].meanOccupancyPercent, 50);
    EXPECT_DOUBLE_EQ(summary[0].medianPeakDbm, -125) << "rank 2 of -125, -125, -60, -50";
}

TEST(ChannelTally, LeavesOutFillerAndOrdersByFrequency) {
    CChannelTally tally;
    test::CScanRecords first;
    first.AddDbm(test::kChannel36, {-70}).AddDbm(test::kChannel6, {-50});
    // A record with frequency 0 is filler and must add no channel to the summary.
    first.Add(0, kPowerFloor); // filler: no channel
    tally.AddPoint(ComputeChannelMetrics(first.Span()));
    test::CScanRecords second;
    second.AddDbm(test::kChannel6, {-80});
    tally.AddPoint(ComputeChannelMetrics(second.Span()));

    const std::vector<ChannelSummary> summary = tally.Result();
    // Summaries come in ascending frequency order, so channel 6 (48740) comes before 36 (103600).
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].frequency, test::kChannel6);
    EXPECT_EQ(summary[0].points, 2u);
    // Channel 6's peaks are -50 and -80; the nearest rank ceil(2/2) = 1 of the sorted pair is -80.
    EXPECT_DOUBLE_EQ(summary[0].medianPeakDbm, -80);
    EXPECT_DOUBLE_EQ(summary[0].meanOccupancyPercent, 100);
    EXPECT_EQ(summary[1].frequency, test::kChannel36);
    EXPECT_EQ(summary[1].points, 1u);
}

} // namespace
} // namespace wabrin
