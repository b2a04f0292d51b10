// The map's methods: properties every method keeps (no value far from the points, exact or
// within the nugget at a sample), leave-one-out choosing the method that fits a
// constructed field, an uncertainty that grows away from the points, and the next point
// falling in the walk's largest gap, within the walked area.
#include "coverage/MapModel.h"
#include "coverage/MapSettings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace wabrin {
namespace {

constexpr GridSize kSize{61, 41, 5}; // nodes up to plan pixel (300, 200)
constexpr int kRadius = 60;

// A walk on a lattice 30 px apart (nodes lie on it), values of f plus noise.
template <class F>
std::vector<GridSample> Lattice(F f, double noise = 0, int step = 30, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0, 1);
    std::vector<GridSample> samples;
    for (int y = 10; y <= 190; y += step)
        for (int x = 10; x <= 290; x += step)
            samples.push_back({x, y, f(x, y) + noise * n(random)});
    return samples;
}

double Dist2(const GridSample& s, int x, int y) {
    return double(s.x - x) * (s.x - x) + double(s.y - y) * (s.y - y);
}

class EveryMethod : public ::testing::TestWithParam<MapMethod> {};

TEST_P(EveryMethod, HasNoValueFartherThanTheRadiusFromEveryPointAndOneWithin) {
    const std::vector<GridSample> samples = {
        {40, 40, -50}, {70, 50, -60}, {100, 45, -70}, {60, 80, -55}, {250, 170, -80}};
    CMapModel model(kSize, kRadius, {GetParam(), true});
    model.SetSamples(samples);
    for (int j = 0; j < kSize.rows; ++j)
        for (int i = 0; i < kSize.columns; ++i) {
            bool bNear = false;
            for (const GridSample& s : samples)
                bNear = bNear || Dist2(s, i * kSize.cell, j * kSize.cell) < kRadius * kRadius;
            EXPECT_EQ(std::isnan(model.Value(i, j)), !bNear) << i << "," << j;
            EXPECT_EQ(std::isnan(model.Uncertainty()[j * kSize.columns + i]), !bNear);
        }
}

TEST_P(EveryMethod, IsExactOrWithinItsNuggetAtASample) {
    const std::vector<GridSample> samples =
        Lattice([](int x, int y) { return -40 - 0.1 * x - 0.05 * y; }, 1.0);
    CMapModel model(kSize, kRadius, {GetParam(), false});
    model.SetSamples(samples);
    const double nugget = model.FittedVariogram().nugget;
    for (const GridSample& s : samples) {
        const double v = model.Value(s.x / kSize.cell, s.y / kSize.cell);
        if (GetParam() == MapMethod::Kriging || GetParam() == MapMethod::Model)
            EXPECT_LE(std::abs(v - s.value), 3 * std::sqrt(nugget) + 1e-9);
        else
            EXPECT_EQ(v, s.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, EveryMethod, ::testing::ValuesIn(kMapMethods),
                         [](const auto& info) { return std::string(MethodName(info.param)); });

TEST(MapModel, ShepardStaysWithinItsSamplesRange) {
    const std::vector<GridSample> samples = Lattice([](int x, int) { return -40 - 0.2 * x; }, 3);
    CMapModel model(kSize, kRadius, {MapMethod::Shepard, false});
    model.SetSamples(samples);
    for (int j = 0; j < kSize.rows; ++j)
        for (int i = 0; i < kSize.columns; ++i) {
            double lo = 1e9, hi = -1e9;
            for (const GridSample& s : samples)
                if (Dist2(s, i * kSize.cell, j * kSize.cell) < kRadius * kRadius) {
                    lo = std::min(lo, s.value);
                    hi = std::max(hi, s.value);
                }
            const double v = model.Value(i, j);
            if (!std::isnan(v)) {
                EXPECT_GE(v, lo - 1e-9);
                EXPECT_LE(v, hi + 1e-9);
            }
        }
}

TEST(MapModel, AutoKeepsKrigingOrWithWallsTheModelUnlessAnotherMethodIsClearlyBetter) {
    // A smooth bowl without noise: the local quadratics follow it, the weighted average
    // flattens it towards each point's neighbours.
    const auto bowl = [](int x, int y) {
        return -40 - 1e-3 * ((x - 150.0) * (x - 150.0) + (y - 100.0) * (y - 100.0));
    };
    CMapModel bowlModel(kSize, kRadius, {std::nullopt, false});
    bowlModel.SetSamples(Lattice(bowl));
    EXPECT_EQ(bowlModel.Method(), MapMethod::Quadratic);
    EXPECT_LT(bowlModel.ScoreOf(MapMethod::Quadratic).rmseDb,
              0.5 * bowlModel.ScoreOf(MapMethod::Kriging).rmseDb);
    // Pure noise around a level, a few seeds: nothing to fit, and whichever method happens
    // to score a little lower does so by chance.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        CMapModel noiseModel(kSize, kRadius, {std::nullopt, false});
        noiseModel.SetSamples(Lattice([](int, int) { return -60.0; }, 4, 30, seed));
        EXPECT_EQ(noiseModel.Method(), MapMethod::Kriging) << seed;
    }
    // With the plan's walls the fitted sources are the reference instead.
    std::vector<std::uint8_t> dark(301 * 201, 0);
    for (int y = 0; y <= 200; ++y)
        for (int x = 148; x <= 152; ++x)
            dark[static_cast<std::size_t>(y) * 301 + x] = 1;
    CMapModel walled(kSize, kRadius, {std::nullopt, false});
    walled.SetWalls(std::make_shared<const CWallMap>(301, 201, dark));
    walled.SetSamples(Lattice([](int, int) { return -60.0; }, 4, 30, 1));
    EXPECT_EQ(walled.Method(), MapMethod::Model);
}

TEST(MapModel, LeaveOneOutScoresAreEachPointPredictedFromTheOthersAlone) {
    // Dense and uneven (points on the same spot too), so that a point's neighbours are
    // fitted to it and to others it does not reach. The scores keep the functions fitted
    // to every point and refit only those the left-out point was fitted to; Predict fits
    // every neighbour again without it, from scratch.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> at(0, 150);
    std::normal_distribution<double> noise(0, 2);
    std::vector<GridSample> samples;
    for (int k = 0; k < 120; ++k) {
        const int x = at(random), y = at(random) / 2;
        samples.push_back({x, y, -40 - 0.002 * (x - 70) * (x - 70) - 0.1 * y + noise(random)});
    }
    samples.push_back(samples[5]);
    samples.back().value -= 3;
    for (const MapMethod kept : {MapMethod::Quadratic, MapMethod::Kriging}) {
        CMapModel model(kSize, kRadius, {kept, false});
        model.SetSamples(samples);
        for (const MapMethod method :
             {MapMethod::Shepard, MapMethod::Quadratic, MapMethod::Kriging}) {
            double sum2 = 0;
            std::size_t n = 0;
            for (std::size_t k = 0; k < samples.size(); ++k) {
                const double p =
                    model.Predict(method, samples[k].x, samples[k].y, static_cast<int>(k));
                if (std::isnan(p))
                    continue;
                sum2 += (p - samples[k].value) * (p - samples[k].value);
                ++n;
            }
            EXPECT_EQ(model.ScoreOf(method).predicted, n) << MethodName(method);
            EXPECT_DOUBLE_EQ(model.ScoreOf(method).rmseDb, std::sqrt(sum2 / n))
                << MethodName(method);
        }
    }
}

TEST(MapModel, UncertaintyGrowsWithDistanceFromThePoints) {
    const std::vector<GridSample> samples = {
        {100, 100, -50}, {130, 100, -60}, {115, 125, -55}, {100, 130, -58}, {130, 130, -52}};
    CMapModel model(kSize, 200, {MapMethod::Kriging, true});
    model.SetSamples(samples);
    const auto at = [&](int x, int y) {
        return model.Uncertainty()[(y / kSize.cell) * kSize.columns + x / kSize.cell];
    };
    double last = at(115, 115);
    for (int x : {160, 200, 240, 280}) {
        EXPECT_GT(at(x, 115), last) << x;
        last = at(x, 115);
    }
}

TEST(MapModel, NextPointLiesInTheLargestGapOfTheWalk) {
    // A lattice with a hole of 3 x 3 points around (160, 100).
    std::vector<GridSample> samples;
    for (const GridSample& s : Lattice([](int x, int y) { return -50 - 0.05 * x + 0.02 * y; }))
        if (std::abs(s.x - 160) > 40 || std::abs(s.y - 100) > 40)
            samples.push_back(s);
    CMapModel model(kSize, kRadius, {std::nullopt, false});
    model.SetSamples(samples);
    const std::optional<GridSample> next = model.NextPoint();
    ASSERT_TRUE(next);
    EXPECT_LE(std::abs(next->x - 160), 30) << next->x << "," << next->y;
    EXPECT_LE(std::abs(next->y - 100), 30) << next->x << "," << next->y;
    // Within the walked area: a point lies within the radius.
    bool bWalked = false;
    for (const GridSample& s : samples)
        bWalked = bWalked || Dist2(s, next->x, next->y) < kRadius * kRadius;
    EXPECT_TRUE(bWalked);
    EXPECT_FALSE(CMapModel(kSize, kRadius, {}).NextPoint());
}

// The map reaches a radius beyond the outermost points, where nobody has walked and the
// variance is largest; the next point is asked for where the surveyor has been.
TEST(MapModel, NextPointLiesWithinTheWalkedAreaNotAtTheMapsRim) {
    std::vector<GridSample> samples;
    for (int y = 60; y <= 140; y += 20)
        for (int x = 100; x <= 200; x += 25)
            samples.push_back({x, y, -50 - 0.05 * x + 0.02 * y + ((x + y) % 3) * 1.5});
    CMapModel model(kSize, kRadius, {std::nullopt, false});
    model.SetSamples(samples);
    const std::optional<GridSample> next = model.NextPoint();
    ASSERT_TRUE(next);
    // Within the walk's outermost points; the rim of the map lies a radius (60 px) beyond.
    EXPECT_TRUE(next->x >= 100 && next->x <= 200 && next->y >= 60 && next->y <= 140)
        << next->x << "," << next->y;
}

TEST(MapModel, APointAddedInPlaceChangesOnlyTheNodesNearIt) {
    const std::vector<GridSample> samples = Lattice([](int x, int) { return -40 - 0.1 * x; }, 1);
    for (MapMethod method : kMapMethods) {
        CMapModel model(kSize, kRadius, {method, true});
        model.SetSamples(samples);
        const std::vector<double> before = model.Values();
        const std::vector<double> sigmaBefore = model.Uncertainty();
        const GridSample added{155, 95, -20};
        const int id = model.AddSample(added);
        EXPECT_EQ(model.LiveSampleCount(), static_cast<int>(samples.size()) + 1);
        const int reach = model.Reach();
        EXPECT_LE(reach, 2 * kRadius + 2 * kSize.cell * 8);
        bool bChanged = false;
        for (int j = 0; j < kSize.rows; ++j)
            for (int i = 0; i < kSize.columns; ++i) {
                const std::size_t k = j * kSize.columns + i;
                if (Dist2(added, i * kSize.cell, j * kSize.cell) >= double(reach) * reach) {
                    EXPECT_EQ(model.Values()[k], before[k]) << MethodName(method);
                    EXPECT_EQ(model.Uncertainty()[k], sigmaBefore[k]) << MethodName(method);
                } else {
                    bChanged = bChanged || model.Values()[k] != before[k];
                }
            }
        EXPECT_TRUE(bChanged) << MethodName(method);
        model.RemoveSample(id);
        for (std::size_t k = 0; k < before.size(); ++k)
            ASSERT_NEAR(model.Values()[k], before[k], 1e-9) << MethodName(method);
    }
}

// A large survey has only some of its samples left out; the choice and the calibration
// must be what leaving out every sample gives, within the subset's own sampling error,
// and every node with a value must still get an uncertainty.
TEST(MapModel, LeaveOneOutOfASubsetChoosesAndCalibratesAsAllDo) {
    constexpr GridSize kWide{121, 101, 5}; // nodes up to plan pixel (600, 500)
    constexpr int kWideRadius = 40;
    // 3000 samples: a jittered lattice 10 px apart.
    const auto walk = [](auto f, double noise) {
        std::mt19937 random(5);
        std::uniform_int_distribution<int> jitter(-3, 3);
        std::normal_distribution<double> n(0, 1);
        std::vector<GridSample> samples;
        for (int y = 5; y < 500; y += 10)
            for (int x = 5; x < 600; x += 10) {
                const int px = x + jitter(random), py = y + jitter(random);
                samples.push_back({px, py, f(px, py) + noise * n(random)});
            }
        return samples;
    };
    // A wall down the middle with a source on either side of it.
    std::vector<std::uint8_t> dark(601 * 501, 0);
    for (int y = 0; y <= 500; ++y)
        for (int x = 298; x <= 303; ++x)
            dark[static_cast<std::size_t>(y) * 601 + x] = 1;
    const auto pWalls = std::make_shared<const CWallMap>(601, 501, dark);
    const auto source = [](double x, double y, int px, int py) {
        const double d2 = std::max((px - x) * (px - x) + (py - y) * (py - y), 100.0);
        return -30 - 15 * std::log10(d2 / 100);
    };
    struct Field {
        const char* name;
        std::vector<GridSample> samples;
        bool bWalls;
    };
    const Field fields[] = {
        {"a smooth bowl",
         walk(
             [](int x, int y) {
                 return -40 - 2e-4 * ((x - 300.0) * (x - 300.0) + (y - 250.0) * (y - 250.0));
             },
             0.0),
         false},
        {"noise about a level", walk([](int, int) { return -60.0; }, 4), false},
        {"two rooms",
         walk([&](int x,
                  int y) { return x < 300 ? source(150, 250, x, y) : source(450, 250, x, y) - 3; },
              3),
         true},
    };
    for (const Field& field : fields) {
        ASSERT_EQ(field.samples.size(), 3000u);
        const auto map = [&](std::size_t mostScored) {
            MapModelOptions options;
            options.bUncertainty = true;
            options.mostScored = mostScored;
            auto pModel = std::make_unique<CMapModel>(kWide, kWideRadius, options);
            if (field.bWalls)
                pModel->SetWalls(pWalls);
            pModel->SetSamples(field.samples);
            return pModel;
        };
        const auto all = map(3000);
        EXPECT_EQ(all->ScoreOf(MapMethod::Kriging).predicted, 3000u) << field.name;
        for (const std::size_t most : {kMostScored, std::size_t{500}}) {
            const auto subset = map(most);
            EXPECT_EQ(subset->ScoreOf(MapMethod::Kriging).predicted, most) << field.name;
            EXPECT_EQ(subset->Method(), all->Method()) << field.name << ", " << most;
            // A quarter of the samples still chooses alike; the calibration's tail (half
            // the 95th percentile) wants the default's many.
            if (most == kMostScored)
                EXPECT_NEAR(subset->Calibration() / all->Calibration(), 1.0, 0.05) << field.name;
            for (std::size_t k = 0; k < subset->Values().size(); ++k)
                ASSERT_EQ(std::isnan(subset->Uncertainty()[k]), std::isnan(subset->Values()[k]))
                    << field.name << ", node " << k;
        }
    }
}

// Kriging's and the model's values without the uncertainty look at a node's samples only
// for whether one is within the radius and their range; with the uncertainty they gather
// them all. The values must be the same to the bit.
TEST(MapModel, ValuesAreTheSameWithAndWithoutTheUncertainty) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> anywhere(0, 300), cluster(120, 160);
    std::normal_distribution<double> noise(0, 3);
    std::vector<GridSample> samples;
    for (int k = 0; k < 150; ++k) {
        // Scattered points, and a cluster, so that blocks have samples near some nodes only
        // (and none beyond x = 260).
        const int x = k % 3 ? anywhere(random) * 2 / 3 : cluster(random);
        const int y = k % 3 ? anywhere(random) * 2 / 3 : cluster(random) - 40;
        samples.push_back({x, y, -40 - 0.1 * x - 0.05 * y + noise(random)});
    }
    std::vector<std::uint8_t> dark(301 * 201, 0);
    for (int y = 20; y <= 200; ++y)
        for (int x = 148; x <= 152; ++x)
            dark[static_cast<std::size_t>(y) * 301 + x] = 1;
    const auto pWalls = std::make_shared<const CWallMap>(301, 201, dark);
    for (const MapMethod method : {MapMethod::Kriging, MapMethod::Model})
        for (const bool bWalls : {false, true}) {
            const auto map = [&](bool bUncertainty) {
                CMapModel model(kSize, kRadius, {method, bUncertainty});
                if (bWalls)
                    model.SetWalls(pWalls);
                model.SetSamples(samples);
                return model.Values();
            };
            const std::vector<double> plain = map(false), withSigma = map(true);
            ASSERT_EQ(plain.size(), withSigma.size());
            int differ = 0, valued = 0;
            for (std::size_t k = 0; k < plain.size(); ++k) {
                differ +=
                    std::isnan(plain[k]) ? !std::isnan(withSigma[k]) : plain[k] != withSigma[k];
                valued += !std::isnan(plain[k]);
            }
            EXPECT_EQ(differ, 0) << MethodName(method) << (bWalls ? ", walls" : "");
            EXPECT_GT(valued, static_cast<int>(plain.size()) / 2);
            EXPECT_LT(valued, static_cast<int>(plain.size()));
        }
}

TEST(MapModel, MethodOptionTakesTheMethodsAndAutoAndRefusesOthers) {
    const auto frequencyOf = [](int) { return std::optional<std::uint32_t>(48240); };
    MapSettings s;
    EXPECT_FALSE(s.method); // auto
    EXPECT_EQ(ParseMapOption("--method", "kriging", s, frequencyOf), "");
    EXPECT_EQ(s.method, MapMethod::Kriging);
    EXPECT_EQ(ParseMapOption("--method", "auto", s, frequencyOf), "");
    EXPECT_FALSE(s.method);
    EXPECT_EQ(ParseMapOption("--method", "idw", s, frequencyOf),
              "--method needs shepard, quadratic, kriging, model or auto");
    EXPECT_EQ(ParseMapOption("--metric", "uncertainty", s, frequencyOf), "");
    EXPECT_TRUE(s.bUncertainty);
    EXPECT_EQ(s.metric, Metric::Peak);
    EXPECT_EQ(MapTitle(s), "uncertainty of peak, all channels");
    EXPECT_STREQ(MapUnit(s), "dB");
}

} // namespace
} // namespace wabrin
