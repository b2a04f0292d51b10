// Channel advice on occupancy patterns whose answer can be worked out by hand.
#include "coverage/ChannelAdvice.h"

#include "coverage/CoverageFixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wabrin {
namespace {

// Every 2.4 GHz channel 1-13 measured, all quiet but the busy ones.
std::vector<ChannelOccupancy> Band24(std::vector<ChannelOccupancy> busy) {
    std::vector<ChannelOccupancy> all;
    for (int c = 1; c <= 13; ++c) {
        double occupancy = 0;
        for (const ChannelOccupancy& b : busy)
            if (b.channel == c)
                occupancy = b.occupancyPercent;
        all.push_back({c, occupancy});
    }
    return all;
}

struct PlanCase {
    const char* name;
    std::vector<ChannelOccupancy> measured;
    std::vector<int> plan;
};

class PlanAdvice : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanAdvice, ChoosesThePlanThatOverlapsLeastWithWhatIsOnTheAir) {
    const ChannelAdvice advice = AdviseChannels(GetParam().measured);
    ASSERT_TRUE(advice.plan24.has_value());
    EXPECT_EQ(advice.plan24->channels, GetParam().plan);
    ASSERT_TRUE(advice.otherPlan24.has_value());
    EXPECT_LE(advice.plan24->score, advice.otherPlan24->score);
}

// Channel 7, next to 6, costs {1,6,11} 0.7272 + 0.0054 of its occupancy over 3 channels
// and {1,5,9,13} only 2 x 0.2714 over 4. Channel 3 lies 2 steps from 1 and 5 both but
// only from 1 of {1,6,11}. A busy 13 is a channel of the four-channel plan itself.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PlanAdvice,
    ::testing::Values(PlanCase{"EmptyBand", Band24({}), {1, 6, 11}},
                      PlanCase{"BusyNeighbourOfSix", Band24({{7, 60}}), {1, 5, 9, 13}},
                      PlanCase{"BusySix", Band24({{6, 60}}), {1, 5, 9, 13}},
                      PlanCase{"BusyThree", Band24({{3, 60}}), {1, 6, 11}},
                      PlanCase{"BusyThirteen", Band24({{13, 60}}), {1, 6, 11}},
                      PlanCase{"BusyFiveAndNine", Band24({{5, 40}, {9, 40}}), {1, 6, 11}},
                      PlanCase{"OnlyElevenMeasured", {{11, 50}}, {1, 5, 9, 13}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanScore, IsTheMeanOverThePlanOfTheOverlapWeightedOccupancy) {
    const std::vector<ChannelOccupancy> measured = {{6, 50}, {7, 20}};
    const std::vector<int> plan = {1, 6, 11};
    // 1: 0 (5 steps from 6: 0.0008 x 50 = 0.04, 6 from 7: 0); 6: 50 + 0.7272 x 20;
    // 11: 0.0008 x 50 + 0.0054 x 20.
    const double expected = (0.04 + 50 + 14.544 + 0.04 + 0.108) / 3;
    EXPECT_NEAR(PlanScore(plan, measured), expected, 1e-9);
}

TEST(PlanScore, Ignores5GHzChannels) {
    const std::vector<int> plan = {1, 6, 11};
    EXPECT_EQ(PlanScore(plan, std::vector<ChannelOccupancy>{{36, 90}, {149, 10}}), 0.0);
}

TEST(OverlapWeight, FallsWithDistanceAndVanishesFromSixSteps) {
    EXPECT_EQ(OverlapWeight(0), 1.0);
    for (int d = 1; d < 6; ++d) {
        EXPECT_LT(OverlapWeight(d), OverlapWeight(d - 1));
        EXPECT_GT(OverlapWeight(d), 0.0);
        EXPECT_EQ(OverlapWeight(-d), OverlapWeight(d));
    }
    EXPECT_EQ(OverlapWeight(6), 0.0);
    EXPECT_EQ(OverlapWeight(13), 0.0);
}

TEST(ChannelStepsApart, CountsFiveMegahertzStepsAndPlacesChannel14Apart) {
    EXPECT_EQ(ChannelStepsApart(1, 6), 5);
    EXPECT_EQ(ChannelStepsApart(11, 6), 5);
    EXPECT_EQ(ChannelStepsApart(13, 14), 2); // 12 MHz
    EXPECT_EQ(ChannelStepsApart(1, 14), 14); // 72 MHz
}

TEST(Ranked5, GoesFromLeastToMostOccupiedWithTiesByChannelNumber) {
    const std::vector<ChannelOccupancy> measured = {{6, 0},  {149, 30},  {44, 5},
                                                    {40, 5}, {36, 12.5}, {100, 0}};
    const ChannelAdvice advice = AdviseChannels(measured);
    EXPECT_EQ(advice.ranked5, (std::vector<int>{100, 40, 44, 36, 149}));
}

TEST(AdviseChannels, GivesNoPlanWithout24GHzMeasurements) {
    const ChannelAdvice advice = AdviseChannels(std::vector<ChannelOccupancy>{{36, 10}});
    EXPECT_FALSE(advice.plan24.has_value());
    EXPECT_EQ(advice.ranked5, (std::vector<int>{36}));
    EXPECT_TRUE(AdviseChannels({}).ranked5.empty());
}

// Each case: the peaks (dBm) of channel 1 at a few points, one point per entry with
// two readings (the peak and -95 dBm), and what the summary gives.
struct TallyCase {
    const char* name;
    std::vector<double> peaks;
    double medianPeakDbm;
    double meanOccupancyPercent; // threshold -85: the peak counts, -95 does not
};

class ChannelTally : public ::testing::TestWithParam<TallyCase> {};

TEST_P(ChannelTally, GivesTheMedianOfThePointsPeaksAndTheirMeanOccupancy) {
    CChannelTally tally;
    for (const double peak : GetParam().peaks) {
        test::CScanRecords point;
        point.AddDbm(test::kChannel1, {-95, peak});
        tally.AddPoint(ComputeChannelMetrics(point.Span()));
    }
    const std::vector<ChannelSummary> summary = tally.Result();
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].points, GetParam().peaks.size());
    EXPECT_DOUBLE_EQ(summary[0].medianPeakDbm, GetParam().medianPeakDbm);
    EXPECT_DOUBLE_EQ(summary[0].meanOccupancyPercent, GetParam().meanOccupancyPercent);
}

INSTANTIATE_TEST_SUITE_P(
    Peaks, ChannelTally,
    ::testing::Values(TallyCase{"One", {-60}, -60, 50},
                      TallyCase{"OddCountTakesTheMiddle", {-40, -70, -55}, -55, 50},
                      TallyCase{
                          "EvenCountTakesTheMeanOfTheMiddleTwo", {-40, -70, -55, -61}, -58, 50},
                      TallyCase{"HalfSixteenthsSurvive", {-60, -60.0625}, -60.03125, 50},
                      TallyCase{"PeaksBelowTheThreshold", {-90, -88}, -89, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelTally, LeavesOutChannelsWithoutReadingsAndOrdersByFrequency) {
    CChannelTally tally;
    test::CScanRecords first;
    first.AddDbm(test::kChannel36, {-70}).AddDbm(test::kChannel6, {-50});
    first.Add(test::kChannel1, kPowerFloor); // swept, but no reading
    tally.AddPoint(ComputeChannelMetrics(first.Span()));
    test::CScanRecords second;
    second.AddDbm(test::kChannel6, {-80});
    tally.AddPoint(ComputeChannelMetrics(second.Span()));

    const std::vector<ChannelSummary> summary = tally.Result();
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].frequency, test::kChannel6);
    EXPECT_EQ(summary[0].points, 2u);
    EXPECT_DOUBLE_EQ(summary[0].medianPeakDbm, -65);
    EXPECT_DOUBLE_EQ(summary[0].meanOccupancyPercent, 100);
    EXPECT_EQ(summary[1].frequency, test::kChannel36);
    EXPECT_EQ(summary[1].points, 1u);
}

} // namespace
} // namespace wabrin
