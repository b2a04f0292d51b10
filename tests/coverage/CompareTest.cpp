// Before and after: the difference of two grids and its summary line.
#include "coverage/Compare.h"
#include "coverage/Grid.h"

#include <cmath>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

TEST(Compare, DifferenceOnlyWhereBothHaveAValue) {
    // Each element is the first value minus the second, for example -60 - (-65) = 5; a NaN on
    // either side gives NaN.
    const std::vector<double> d = Difference({-60, NAN, -70, -50}, {-65, -60, NAN, -50});
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], 5);
    EXPECT_TRUE(std::isnan(d[1]));
    EXPECT_TRUE(std::isnan(d[2]));
    EXPECT_EQ(d[3], 0);
}

TEST(Compare, SummaryCountsChangesOfThreeDbOrMore) {
    struct Case {
        std::vector<double> difference;
        const char* line;
    } cases[] = {
        {{3, -3, 0, 3 - 1e-12, NAN},
         "median 0.0 dB; better by >=3 dB 50.0 %; worse by >=3 dB 25.0 %; significance not tested"},
        {{2.99, -2.99, -0.01},
         "median 0.0 dB; better by >=3 dB 0.0 %; worse by >=3 dB 0.0 %; significance not tested"},
        {{-4, -5, 1},
         "median -4.0 dB; better by >=3 dB 0.0 %; worse by >=3 dB 66.7 %; significance not tested"},
        {{6},
         "median 6.0 dB; better by >=3 dB 100.0 %; worse by >=3 dB 0.0 %; significance not tested"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryLine(Summarise(c.difference)), c.line);
    // When every value is NaN, no nodes are counted.
    EXPECT_EQ(Summarise({NAN, NAN}).nodes, 0u);
}

TEST(Compare, OccupancyChangesInPercentagePointsAndLessIsBetter) {
    // Occupancy uses percentage points with a threshold of 10, and a fall is an improvement: -20
    // and -10 are better (2 of 5 = 40 %) and 15 is worse (1 of 5).
    const DifferenceUnit points = DifferenceUnitOf(Metric::Occupancy);
    EXPECT_EQ(SummaryLine(Summarise({-20, -10, 0, 5, 15, NAN}, points)),
              "median 0.0 pp; better by >=10 pp 40.0 %; worse by >=10 pp 20.0 %; significance not "
              "tested");
    // Busier everywhere is worse, however many points.
    EXPECT_EQ(SummaryLine(Summarise({30, 12.5}, points)),
              "median 12.5 pp; better by >=10 pp 0.0 %; worse by >=10 pp 100.0 %; significance not "
              "tested");
    EXPECT_EQ(std::string(DifferenceUnitOf(Metric::Peak).unit), "dB");
}

TEST(Compare, ASurveyAgainstItselfIsZeroAndAgainstAStrongerCopyThreeDbBetter) {
    const GridSize size{40, 30, 4};
    const std::vector<GridSample> before = {
        {20, 20, -70}, {60, 44, -81.5}, {100, 90, -55.25}, {33, 70, -90}};
    std::vector<GridSample> after = before;
    for (GridSample& s : after)
        s.value += 3;
    CCoverageGrid a(size, 40), b(size, 40), c(size, 40);
    a.SetSamples(before);
    b.SetSamples(before);
    c.SetSamples(after);

    const std::vector<double> same = Difference(b.Values(), a.Values());
    const std::vector<double> better = Difference(c.Values(), a.Values());
    for (std::size_t k = 0; k < same.size(); ++k) {
        if (std::isnan(same[k]))
            continue;
        EXPECT_EQ(same[k], 0);
        EXPECT_NEAR(better[k], 3, 1e-9);
    }
    for (const GridSample& s : before)
        EXPECT_EQ(better[static_cast<std::size_t>(s.y / 4) * 40 + s.x / 4], 3);
    EXPECT_EQ(
        SummaryLine(Summarise(better)),
        "median 3.0 dB; better by >=3 dB 100.0 %; worse by >=3 dB 0.0 %; significance not tested");
}

} // namespace
} // namespace wabrin
