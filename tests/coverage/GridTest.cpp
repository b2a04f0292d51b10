// The interpolated grid: properties over small random fixtures and a few hand-made
// edge cases.
#include "coverage/Grid.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace wabrin {
namespace {

// Nodes lie on multiples of the 4-pixel cell, so the last one is at (29 * 4, 24 * 4).
constexpr GridSize kSize{30, 25, 4}; // nodes up to plan pixel (116, 96)
constexpr int kRadius = 20;

// Values are whole sixteenths from -95 to -95 + 1040/16 = -30 dBm; with bOnNodes the positions are
// drawn again on node multiples, after the first draws.
std::vector<GridSample> RandomSamples(unsigned seed, int n, bool bOnNodes = false) {
    std::mt19937 random(seed);
    std::vector<GridSample> samples;
    for (int k = 0; k < n; ++k) {
        GridSample s;
        s.x = static_cast<int>(random() % 150) - 15; // some beyond the grid
        s.y = static_cast<int>(random() % 130) - 15;
        if (bOnNodes) {
            s.x = static_cast<int>(random() % kSize.columns) * kSize.cell;
            s.y = static_cast<int>(random() % kSize.rows) * kSize.cell;
        }
        s.value = -95 + static_cast<double>(random() % 1041) / 16.0;
        samples.push_back(s);
    }
    return samples;
}

// The squared distance, in plan pixels, from node (i, j) to the sample, computed in 64 bits.
std::int64_t Distance2(const GridSample& s, int i, int j) {
    const std::int64_t dx = std::int64_t{i} * kSize.cell - s.x;
    const std::int64_t dy = std::int64_t{j} * kSize.cell - s.y;
    return dx * dx + dy * dy;
}

// Equal values, NaN where the other is NaN too.
void ExpectSameValues(const CCoverageGrid& a, const CCoverageGrid& b, double tolerance) {
    for (int j = 0; j < kSize.rows; ++j)
        for (int i = 0; i < kSize.columns; ++i) {
            const double va = a.Value(i, j), vb = b.Value(i, j);
            ASSERT_EQ(std::isnan(va), std::isnan(vb)) << i << "," << j;
            if (std::isnan(va))
                continue;
            // A tolerance of zero requires bit-for-bit equal values.
            if (tolerance == 0) {
                ASSERT_EQ(va, vb) << i << "," << j;
            } else {
                ASSERT_NEAR(va, vb, tolerance) << i << "," << j;
            }
        }
}

CCoverageGrid Full(const std::vector<GridSample>& samples) {
    CCoverageGrid grid(kSize, kRadius);
    grid.SetSamples(samples);
    return grid;
}

class GridProperties : public ::testing::TestWithParam<unsigned> {};

TEST_P(GridProperties, ExactAtEverySample) {
    // Samples at the same node are reduced to one, so each node's value must equal its own sample
    // exactly.
    std::vector<GridSample> samples = RandomSamples(GetParam(), 25, true);
    // One sample per node: a node with two takes their mean (another test).
    std::sort(samples.begin(), samples.end(),
              [](auto& a, auto& b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
    samples.erase(std::unique(samples.begin(), samples.end(),
                              [](auto& a, auto& b) { return a.x == b.x && a.y == b.y; }),
                  samples.end());
    const CCoverageGrid grid = Full(samples);
    for (const GridSample& s : samples)
        EXPECT_EQ(grid.Value(s.x / kSize.cell, s.y / kSize.cell), s.value);
}

TEST_P(GridProperties, ValueOnlyWithinTheRadiusAndWithinItsSamplesRange) {
    const std::vector<GridSample> samples = RandomSamples(GetParam(), 30);
    const CCoverageGrid grid = Full(samples);
    for (int j = 0; j < kSize.rows; ++j)
        for (int i = 0; i < kSize.columns; ++i) {
            double lo = INFINITY, hi = -INFINITY;
            for (const GridSample& s : samples)
                if (Distance2(s, i, j) < kRadius * kRadius) {
                    lo = std::min(lo, s.value);
                    hi = std::max(hi, s.value);
                }
            const double v = grid.Value(i, j);
            // lo above hi means no sample was found within the radius of this node.
            if (lo > hi) {
                EXPECT_TRUE(std::isnan(v)) << "no sample within R of " << i << "," << j;
            } else {
                ASSERT_FALSE(std::isnan(v)) << "a sample within R of " << i << "," << j;
                EXPECT_GE(v, lo - 1e-9);
                EXPECT_LE(v, hi + 1e-9);
            }
        }
}

TEST_P(GridProperties, OrderOfSamplesMakesNoDifference) {
    std::vector<GridSample> samples = RandomSamples(GetParam(), 40);
    const CCoverageGrid grid = Full(samples);
    std::shuffle(samples.begin(), samples.end(), std::mt19937(GetParam() + 100));
    ExpectSameValues(grid, Full(samples), 1e-9);
}

TEST_P(GridProperties, AddingAndRemovingEqualsAFullRecompute) {
    const std::vector<GridSample> samples = RandomSamples(GetParam(), 40);
    CCoverageGrid grid(kSize, kRadius);
    grid.SetSamples(std::vector<GridSample>(samples.begin(), samples.begin() + 10));
    for (std::size_t k = 10; k < samples.size(); ++k)
        EXPECT_EQ(grid.AddSample(samples[k]), static_cast<int>(k));
    std::mt19937 random(GetParam());
    std::vector<bool> live(samples.size(), true);
    for (int r = 0; r < 15; ++r) {
        // The same id may be drawn more than once, which also tests that removing a sample twice
        // changes nothing.
        const int id = static_cast<int>(random() % samples.size());
        grid.RemoveSample(id); // removing twice changes nothing
        live[id] = false;
    }
    std::vector<GridSample> rest;
    for (std::size_t k = 0; k < samples.size(); ++k)
        if (live[k])
            rest.push_back(samples[k]);
    EXPECT_EQ(grid.LiveSampleCount(), static_cast<int>(rest.size()));
    // Zero tolerance: the grid after adds and removals must match a fresh computation from the
    // remaining samples exactly.
    ExpectSameValues(grid, Full(rest), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridProperties, ::testing::Values(1u, 2u, 3u, 4u));

TEST(Grid, ARecomputeAskedToStopSaysSo) {
    CCoverageGrid grid(kSize, kRadius);
    const std::atomic<bool> stop{true}, go{false};
    // When the stop flag is already set, SetSamples returns false; with it clear, it returns true
    // and the grid matches a full computation.
    EXPECT_FALSE(grid.SetSamples(RandomSamples(1, 10), &stop));
    EXPECT_TRUE(grid.SetSamples(RandomSamples(1, 10), &go));
    ExpectSameValues(grid, Full(RandomSamples(1, 10)), 0.0);
}

TEST(Grid, SampleExactlyAtTheRadiusGivesNoValue) {
    // Node (0, 0) is 20 pixels from the sample, outside the strict radius; node (1, 0) at x = 4 is
    // 16 away; node (10, 0) at x = 40 is again exactly 20 away.
    const CCoverageGrid grid = Full({{20, 0, -60}});
    EXPECT_TRUE(std::isnan(grid.Value(0, 0))) << "20 pixels away is not within 20";
    EXPECT_EQ(grid.Value(1, 0), -60) << "16 pixels away";
    EXPECT_TRUE(std::isnan(grid.Value(10, 0)));
}

TEST(Grid, DuplicatePointsAverageWithoutNaN) {
    // Two on a node, two between nodes.
    CCoverageGrid grid = Full({{40, 40, -60}, {40, 40, -80}, {52, 42, -50}, {52, 42, -60}});
    EXPECT_EQ(grid.Value(10, 10), -70);
    for (double v : grid.Values()) {
        if (!std::isnan(v)) {
            EXPECT_TRUE(v >= -80 && v <= -50) << v;
        }
    }
    // Node (15, 10) at (60, 40) is about 8 pixels from the pair at (52, 42) and 20 from the pair
    // at (40, 40), so it takes only the first pair's mean, -55.
    EXPECT_DOUBLE_EQ(grid.Value(15, 10), -55) << "equal weights of the pair between nodes";
    grid.RemoveSample(1);
    EXPECT_EQ(grid.Value(10, 10), -60);
    grid.RemoveSample(0);
    // Node (10, 10) at (40, 40) is about 12 pixels from (52, 42), within the radius, so once both
    // of its own samples are gone it takes that pair's mean.
    EXPECT_DOUBLE_EQ(grid.Value(10, 10), -55) << "the pair between nodes is still near";
}

// GridReaching gives ceil(coordinate / cell) + 1 nodes, for example 401 at 4 gives 102; GridOnPlan
// gives enough nodes to reach the last pixel, ceil((width - 1) / cell) + 1, for example 1400 at 4
// gives 351; a plan of zero width gives an empty grid.
TEST(Grid, SizeReachesThePointsOrSpansThePlan) {
    struct Case {
        GridSize size;
        int columns, rows;
    } cases[] = {
        {GridReaching(0, 0, 4), 1, 1},     {GridReaching(400, 356, 4), 101, 90},
        {GridReaching(401, 3, 4), 102, 2}, {GridOnPlan(1400, 1000, 4), 351, 251},
        {GridOnPlan(1401, 1, 4), 351, 1},  {GridOnPlan(5, 5, 1), 5, 5},
        // A last partial cell gets its node: 400 x 300 at 100 has nodes up to (400, 300).
        {GridOnPlan(400, 300, 100), 5, 4}, {GridOnPlan(0, 300, 100), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.size.columns, c.columns);
        EXPECT_EQ(c.size.rows, c.rows);
    }
}

} // namespace
} // namespace wabrin
