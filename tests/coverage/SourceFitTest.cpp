// The sources the model method fits to a walk: where the readings of a log-distance field
// say the transmitters are, how strong and how steeply they fall off, undisturbed by a few
// readings far below the rest, and none where the readings show no source at all.
#include "coverage/SourceFit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace wabrin {
namespace {

constexpr int kRadius = 100; // plan pixels

struct Source {
    double x, y, level;
};

// A walk on a lattice over 600 x 400 pixels; each reading the power sum of the sources
// with exponent n, plus noise.
std::vector<GridSample> Walk(const std::vector<Source>& sources, double n, double noise = 0,
                             unsigned seed = 1, int step = 40) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0, 1);
    std::vector<GridSample> samples;
    for (int y = 15; y < 400; y += step)
        for (int x = 15; x < 600; x += step) {
            double mw = 0;
            for (const Source& s : sources) {
                const double d = std::max(std::hypot(x - s.x, y - s.y) / kRadius, 0.2);
                mw += std::pow(10.0, (s.level - 10 * n * std::log10(d)) / 10);
            }
            samples.push_back({x, y, 10 * std::log10(mw) + noise * normal(random)});
        }
    return samples;
}

const PathSource* Nearest(const SourceTrend& t, double x, double y) {
    const PathSource* best = nullptr;
    for (const PathSource& s : t.sources)
        if (!best || std::hypot(s.x - x, s.y - y) < std::hypot(best->x - x, best->y - y))
            best = &s;
    return best;
}

// Places lie on a lattice a quarter of the radius apart: a source lands within half a
// lattice diagonal of the transmitter.
constexpr double kPlaceTolerance = 0.25 * kRadius * 0.71;

TEST(SourceFit, ASourceFittedToANoiselessWalkOfOneTransmitterLandsOnIt) {
    const SourceTrend t = FitSourceTrend(Walk({{230, 170, -50}}, 3.0), kRadius);
    ASSERT_EQ(t.sources.size(), 1u);
    EXPECT_LT(std::hypot(t.sources[0].x - 230, t.sources[0].y - 170), kPlaceTolerance);
    EXPECT_NEAR(t.sources[0].level, -50, 1.5);
    EXPECT_NEAR(t.exponent, 3.0, 0.3);
    // And the trend is the field between the readings.
    EXPECT_NEAR(t.At(400, 300), -50 - 30 * std::log10(std::hypot(170, 130) / kRadius), 1.0);
}

TEST(SourceFit, TwoTransmittersWithNoiseAreEachFoundNearWhereTheyStand) {
    const std::vector<Source> truth = {{120, 100, -45}, {470, 290, -52}};
    const SourceTrend t = FitSourceTrend(Walk(truth, 2.5, 2.0, 7, 30), kRadius);
    ASSERT_GE(t.sources.size(), 2u);
    for (const Source& s : truth) {
        const PathSource* found = Nearest(t, s.x, s.y);
        ASSERT_TRUE(found);
        EXPECT_LT(std::hypot(found->x - s.x, found->y - s.y), 1.5 * kPlaceTolerance)
            << s.x << "," << s.y;
    }
    EXPECT_NEAR(t.exponent, 2.5, 0.4);
}

TEST(SourceFit, AFewReadingsFarBelowTheRestDoNotMoveTheSource) {
    std::vector<GridSample> walk = Walk({{300, 200, -50}}, 3.0, 1.0, 3);
    // Readings behind something heavy: 25 dB down, all on one side of the source.
    int spoilt = 0;
    for (GridSample& s : walk)
        if (s.x > 420 && s.y < 150 && spoilt < 6) {
            s.value -= 25;
            ++spoilt;
        }
    ASSERT_EQ(spoilt, 6);
    const SourceTrend t = FitSourceTrend(walk, kRadius);
    const PathSource* found = Nearest(t, 300, 200);
    ASSERT_TRUE(found);
    EXPECT_LT(std::hypot(found->x - 300, found->y - 200), kPlaceTolerance);
    EXPECT_NEAR(found->level, -50, 2.0);
}

TEST(SourceFit, ReadingsWithoutASourceFitNoneAndTheTrendIsTheirLevel) {
    std::mt19937 random(5);
    std::normal_distribution<double> normal(-70, 3);
    std::vector<GridSample> walk;
    for (int y = 15; y < 400; y += 40)
        for (int x = 15; x < 600; x += 40)
            walk.push_back({x, y, normal(random)});
    const SourceTrend t = FitSourceTrend(walk, kRadius);
    // Noise may earn a faint source or so, never one that explains much: the trend stays
    // near the readings' level everywhere on the walk.
    EXPECT_LE(t.sources.size(), 1u);
    for (const GridSample& s : walk)
        EXPECT_NEAR(t.At(s.x, s.y), -70, 4) << s.x << "," << s.y;
    // Too few readings for a source: flat.
    const std::vector<GridSample> few(walk.begin(), walk.begin() + kSamplesPerSource - 1);
    EXPECT_TRUE(FitSourceTrend(few, kRadius).sources.empty());
}

// A plan of 600 x 400 pixels with a wall drawn down x = 300, a doorway at y 180..220.
std::shared_ptr<const CWallMap> WallWithDoor() {
    std::vector<std::uint8_t> dark(600 * 400);
    for (int y = 0; y < 400; ++y)
        if (y < 180 || y > 220)
            dark[static_cast<std::size_t>(y) * 600 + 300] = 1;
    return std::make_shared<const CWallMap>(600, 400, dark);
}

TEST(WallMap, CountsTheDrawnLinesAPathCrossesAndLetsItThroughADoorway) {
    const std::shared_ptr<const CWallMap> walls = WallWithDoor();
    EXPECT_EQ(walls->Crossings(100, 100, 500, 100), 1);
    EXPECT_EQ(walls->Crossings(100, 50, 500, 350), 0) << "through the doorway";
    EXPECT_EQ(walls->Crossings(100, 300, 500, 20), 1) << "diagonally through a thin line";
    EXPECT_EQ(walls->Crossings(100, 100, 250, 300), 0);
    EXPECT_EQ(CWallMap().Crossings(0, 0, 100, 100), 0);
}

TEST(WallMap, APictureGivesItsThickDarkLinesAndNotItsThinOnesOrLightOnes) {
    // White, with a black wall 9 pixels thick down x = 100, a black line 2 pixels thick
    // (furniture, lettering) down x = 200 and a grey wall 9 pixels thick down x = 300.
    constexpr int kWidth = 400, kHeight = 100;
    std::vector<std::uint8_t> grey(kWidth * kHeight, 255);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 96; x <= 104; ++x)
            grey[y * kWidth + x] = 0;
        for (int x = 200; x <= 201; ++x)
            grey[y * kWidth + x] = 0;
        for (int x = 296; x <= 304; ++x)
            grey[y * kWidth + x] = kWallDarkness + 1;
    }
    const CWallMap walls = WallsOfPicture(kWidth, kHeight, grey, kThinnestWallPixels);
    EXPECT_EQ(walls.Crossings(20, 50, 380, 50), 1);
    EXPECT_TRUE(walls.Dark(100, 50));
    EXPECT_FALSE(walls.Dark(200, 50));
    EXPECT_FALSE(walls.Dark(300, 50));
}

TEST(SourceFit, AWallBetweenSourceAndNodeLowersTheTrendByTheFittedLoss) {
    // One transmitter west of the wall; every reading east of it, except through the
    // doorway, 10 dB down.
    const std::shared_ptr<const CWallMap> walls = WallWithDoor();
    std::vector<GridSample> walk = Walk({{150, 200, -45}}, 2.5, 0.5, 11, 30);
    for (GridSample& s : walk)
        s.value -= 10.0 * walls->Crossings(150, 200, s.x, s.y);
    const SourceTrend t = FitSourceTrend(walk, kRadius, walls);
    ASSERT_FALSE(t.sources.empty());
    EXPECT_NEAR(t.wallLoss, 10, 1.5);
    // Where every source's path crosses one wall, the trend is the same trend without
    // walls less the fitted loss; where none does, the same.
    SourceTrend open = t;
    open.pWalls.reset();
    int behind = 0, clear = 0;
    for (int y = 20; y < 400; y += 40)
        for (int x = 20; x < 600; x += 40) {
            int one = 0, none = 0;
            for (std::size_t k = 0; k < t.sources.size(); ++k) {
                one += t.Crossings(k, x, y) == 1;
                none += t.Crossings(k, x, y) == 0;
            }
            if (one == static_cast<int>(t.sources.size())) {
                EXPECT_NEAR(open.At(x, y) - t.At(x, y), t.wallLoss, 1e-9) << x << "," << y;
                ++behind;
            } else if (none == static_cast<int>(t.sources.size())) {
                EXPECT_NEAR(open.At(x, y), t.At(x, y), 1e-9) << x << "," << y;
                ++clear;
            }
        }
    EXPECT_GT(behind, 5);
    EXPECT_GT(clear, 5);
    // Without the plan the same readings leave no wall term.
    EXPECT_EQ(FitSourceTrend(walk, kRadius).wallLoss, 0);
}

} // namespace
} // namespace wabrin
