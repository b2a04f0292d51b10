// A node's standard error from its positions' errors, and when a difference is significant.
#include "coverage/Significance.h"
#include "coverage/MapArea.h"
#include "coverage/MetricError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace wabrin {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

PointSample At(int x, int y, double se, std::optional<double> value = -60) {
    PointSample p{x, y, value};
    p.standardError = se;
    return p;
}

std::vector<double> Errors(GridSize size, int radius, const std::vector<PointSample>& points) {
    CCoverageGrid grid(size, radius);
    std::vector<GridSample> samples;
    for (const PointSample& p : points)
        if (p.value)
            samples.push_back({p.x, p.y, *p.value});
    grid.SetSamples(samples);
    return NodeStandardErrors(grid, points);
}

TEST(Significance, ANodesErrorWeighsItsPositionsErrorsAsTheMapWeighsTheirValues) {
    // Nodes every 10 pixels along x; radius 35.
    const std::vector<double> e =
        Errors({6, 1, 10}, 35, {At(0, 0, 2), At(30, 0, 1), At(50, 0, NAN, std::nullopt)});
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0], 2) << "on a position: its own error";
    // 10 and 20 from them: weights ((35-10)/(35*10))^2 and ((35-20)/(35*20))^2, so
    // sqrt(wA^2 4 + wB^2 1) / (wA + wB).
    EXPECT_NEAR(e[1], 1.836719, 1e-5);
    EXPECT_EQ(e[3], 1);
    EXPECT_EQ(e[5], 1) << "20 from (30, 0) alone; a position without a value takes no part";
    for (const double se : e)
        EXPECT_LE(se, 2 + 1e-12) << "never more than its positions' largest";

    const std::vector<double> halfway = Errors({3, 1, 10}, 15, {At(0, 0, 2), At(20, 0, 1)});
    EXPECT_NEAR(halfway[1], std::sqrt(5.0) / 2, 1e-12);
    EXPECT_EQ(Errors({3, 1, 10}, 15, {At(10, 0, 3), At(10, 0, 4)})[1], 2.5)
        << "two on the node: the error of their mean";

    const std::vector<double> edge = Errors({3, 1, 10}, 15, {At(0, 0, kInf), At(20, 0, NAN)});
    EXPECT_TRUE(std::isinf(edge[0]));
    EXPECT_TRUE(std::isnan(edge[1])) << "an unknown error leaves the node untested";
    EXPECT_TRUE(std::isnan(Errors({5, 1, 10}, 15, {At(0, 0, 1)})[4])) << "no value, no error";
}

// The errors are made a band of rows at a time: on a grid of several bands, with positions
// reaching across the bands' edges, each node's error is the one the whole grid's sums
// give, bit for bit (each node adds its positions in their order).
TEST(Significance, ErrorsMadeInBandsAreThoseOfTheWholeGrid) {
    const GridSize size{100, 700, 2}; // 327 rows a band
    const int radius = 25;
    std::vector<PointSample> points;
    for (int i = 0; i < 400; ++i)
        points.push_back(At((i * 37) % 200, (i * 53 + i / 7) % 1400, 0.5 + (i % 9) * 0.25));
    points.push_back(At(100, 654, 1.5)); // on a node, at a band's edge
    points.push_back(At(100, 654, 2.5));
    CCoverageGrid grid(size, radius);
    std::vector<GridSample> samples;
    for (const PointSample& p : points)
        samples.push_back({p.x, p.y, *p.value});
    grid.SetSamples(samples);
    const std::vector<double> banded = NodeStandardErrors(grid, points);

    const std::size_t nodes = std::size_t(size.columns) * size.rows;
    std::vector<double> sumW(nodes), sumW2V(nodes), exactV(nodes);
    std::vector<int> exactCount(nodes);
    for (const PointSample& p : points)
        for (int j = 0; j < size.rows; ++j)
            for (int i = 0; i < size.columns; ++i) {
                const std::int64_t dx = i * size.cell - p.x, dy = j * size.cell - p.y;
                const std::int64_t d2 = dx * dx + dy * dy;
                if (d2 >= radius * radius)
                    continue;
                const std::size_t k = std::size_t(j) * size.columns + i;
                const double variance = p.standardError * p.standardError;
                if (d2 == 0) {
                    exactV[k] += variance;
                    ++exactCount[k];
                } else {
                    sumW[k] += grid.Weight(d2);
                    sumW2V[k] += grid.Weight(d2) * grid.Weight(d2) * variance;
                }
            }
    ASSERT_EQ(banded.size(), nodes);
    int nWithError = 0;
    for (std::size_t k = 0; k < nodes; ++k) {
        const double whole = exactCount[k] > 0 ? std::sqrt(exactV[k]) / exactCount[k]
                             : sumW[k] > 0     ? std::sqrt(sumW2V[k]) / sumW[k]
                                               : NAN;
        if (std::isnan(whole)) {
            ASSERT_TRUE(std::isnan(banded[k])) << k;
            continue;
        }
        ASSERT_EQ(banded[k], whole) << "node " << k % size.columns << "," << k / size.columns;
        ++nWithError;
    }
    EXPECT_GT(nWithError, 10000);
    EXPECT_EQ(banded[654 / 2 * size.columns + 50], std::sqrt(1.5 * 1.5 + 2.5 * 2.5) / 2);
}

TEST(Significance, MarginsCombineBothSurveysAt95Percent) {
    const std::vector<double> m = SignificanceMargins({3, kInf, NAN, 0}, {4, 1, 1, 0});
    EXPECT_NEAR(m[0], 5 * 1.959964, 1e-5);
    EXPECT_TRUE(std::isinf(m[1]));
    EXPECT_TRUE(std::isnan(m[2]));
    EXPECT_EQ(m[3], 0);
}

TEST(Significance, OnlySignificantDifferencesCountAsBetterOrWorse) {
    struct Case {
        std::vector<double> difference;
        std::vector<double> margin;
        DifferenceUnit unit;
        const char* line;
        std::vector<std::uint8_t> unchanged;
    } const cases[] = {
        // Beyond its margin; within it; beyond it but less than a change; untested; no value.
        {{4, -4, 1, 4, NAN},
         {1, 5, 0.5, NAN, 1},
         {},
         "median 1.0 dB; better by >=3 dB 50.0 %; worse by >=3 dB 0.0 %; "
         "no significant change 25.0 %",
         {0, 1, 0, 0, 0}},
        // Exactly at the margin is not beyond it; an infinite margin never is.
        {{-3, 8, 0},
         {3, kInf, 0},
         {},
         "median 0.0 dB; better by >=3 dB 0.0 %; worse by >=3 dB 0.0 %; "
         "no significant change 100.0 %",
         {1, 1, 1}},
        {{-20, 15},
         {5, 20},
         DifferenceUnitOf(Metric::Occupancy),
         "median -20.0 pp; better by >=10 pp 50.0 %; worse by >=10 pp 0.0 %; "
         "no significant change 50.0 %",
         {0, 1}},
        // Range powers: no margins at all.
        {{4, -1},
         {NAN, NAN},
         {},
         "median -1.0 dB; better by >=3 dB 50.0 %; worse by >=3 dB "
         "0.0 %; significance not tested",
         {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SummaryLine(Summarise(c.difference, c.unit, c.margin)), c.line);
        EXPECT_EQ(UnchangedNodes(c.difference, c.margin), c.unchanged) << c.line;
    }
}

// Made a band of rows at a time without either grid, a comparison is the one of the two
// grids made whole, bit for bit: on several bands with points reaching across their edges,
// points on nodes (twice on one), points without a value or without a known error, for a
// power and for occupancy.
TEST(Significance, AComparisonMadeInBandsIsTheOneOfTheWholeGrids) {
    const GridSize size{90, 800, 2}; // 364 rows a band
    const int radius = 27;
    std::vector<PointSample> after, before;
    for (int i = 0; i < 300; ++i) {
        after.push_back(At((i * 37) % 180, (i * 53 + i / 7) % 1600, 0.5 + (i % 9) * 0.25,
                           -40.0 - (i * 7) % 45));
        before.push_back(At((i * 41 + 9) % 180, (i * 29 + 5) % 1600, 0.7 + (i % 4) * 0.3,
                            -43.0 - (i * 11) % 40));
    }
    after.push_back(At(90, 728, 1.5, -50)); // on a node at a band's edge, twice
    after.push_back(At(90, 728, 2.5, -54));
    before.push_back(At(90, 728, 1.0, -61));
    after.push_back(At(20, 300, 1, std::nullopt)); // no value: no part
    before.push_back(At(40, 310, NAN, -70));       // unknown error: its nodes untested
    const auto gridOf = [&](const std::vector<PointSample>& points) {
        return GridOfSamples(points, size, radius);
    };
    for (const DifferenceUnit unit : {DifferenceUnit{}, DifferenceUnitOf(Metric::Occupancy)}) {
        const GridComparison whole =
            CompareGrids(gridOf(after), after, gridOf(before), before, unit);
        const GridComparison banded = CompareSamples(after, before, size, radius, unit);
        ASSERT_EQ(banded.difference.size(), whole.difference.size());
        std::size_t nBoth = 0, nUnchanged = 0;
        for (std::size_t k = 0; k < whole.difference.size(); ++k) {
            const double d = whole.difference[k];
            if (d != d) {
                ASSERT_TRUE(std::isnan(banded.difference[k])) << k;
            } else {
                ASSERT_EQ(banded.difference[k], d) << k;
                ++nBoth;
            }
            ASSERT_EQ(banded.unchanged[k], whole.unchanged[k]) << k;
            nUnchanged += whole.unchanged[k];
        }
        EXPECT_GT(nBoth, 20000u);
        EXPECT_GT(nUnchanged, 1000u);
        EXPECT_LT(nUnchanged, nBoth);
        EXPECT_EQ(SummaryLine(banded.summary), SummaryLine(whole.summary));
        EXPECT_EQ(banded.summary.nodes, whole.summary.nodes);
        EXPECT_EQ(banded.summary.median, whole.summary.median);
        EXPECT_EQ(banded.summary.betterPercent, whole.summary.betterPercent);
        EXPECT_EQ(banded.summary.worsePercent, whole.summary.worsePercent);
        EXPECT_EQ(banded.summary.unchangedPercent, whole.summary.unchangedPercent);
        EXPECT_EQ(banded.summary.bTested, whole.summary.bTested);
    }
}

// A point stored or deleted during a comparison compares only the nodes near it again; what
// that gives is the whole comparison made afresh, near the point and far from it.
TEST(Significance, AComparisonUpdatedNearAChangedPointEqualsOneMadeAfresh) {
    const GridSize size{60, 45, 4};
    const int radius = 30;
    std::vector<PointSample> after, before;
    for (int i = 0; i < 40; ++i) {
        after.push_back(
            At((i * 37) % 240, (i * 53) % 180, 0.5 + (i % 5) * 0.4, -40.0 - (i * 7) % 45));
        before.push_back(At((i * 41 + 9) % 240, (i * 29 + 5) % 180, 0.7, -43.0 - (i * 11) % 40));
    }
    const auto gridOf = [&](const std::vector<PointSample>& points) {
        CCoverageGrid grid(size, radius);
        std::vector<GridSample> samples;
        for (const PointSample& p : points)
            samples.push_back({p.x, p.y, p.value.value_or(kNoValue)});
        grid.SetSamples(samples);
        return grid;
    };
    const CCoverageGrid beforeGrid = gridOf(before);
    CCoverageGrid afterGrid = gridOf(after);
    GridComparison kept = CompareGrids(afterGrid, after, beforeGrid, before, {});
    const auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        const GridComparison fresh = CompareGrids(afterGrid, after, beforeGrid, before, {});
        ASSERT_EQ(kept.difference.size(), fresh.difference.size());
        for (std::size_t k = 0; k < fresh.difference.size(); ++k) {
            const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
            ASSERT_TRUE(same(kept.difference[k], fresh.difference[k])) << k;
            ASSERT_TRUE(same(kept.margin[k], fresh.margin[k])) << k;
            ASSERT_EQ(kept.unchanged[k], fresh.unchanged[k]) << k;
        }
        EXPECT_EQ(kept.summary.nodes, fresh.summary.nodes);
        EXPECT_EQ(kept.summary.median, fresh.summary.median);
        EXPECT_EQ(kept.summary.betterPercent, fresh.summary.betterPercent);
        EXPECT_EQ(kept.summary.unchangedPercent, fresh.summary.unchangedPercent);
    };
    // A new point, strong and sure: the nodes around it change and become significant.
    after.push_back(At(120, 88, 0.2, -30));
    afterGrid.AddSample({120, 88, -30});
    UpdateComparison(kept, afterGrid, after, beforeGrid, {}, NodesNear(afterGrid, 120, 88));
    expectFresh("added");
    // A point on the grid's edge taken out again (its value gone, as the collector marks it).
    afterGrid.RemoveSample(0);
    after[0].value.reset();
    UpdateComparison(kept, afterGrid, after, beforeGrid, {},
                     NodesNear(afterGrid, after[0].x, after[0].y));
    expectFresh("removed");
}

} // namespace
} // namespace wabrin
