// The map against the truth of the sample site: a seeded walk of one point per 10 m², mapped
// by the default method (auto) and by local Shepard, measured on the floor inside the outer
// walls; and the model method with the plan's walls on the concrete building. The bounds
// come from bench/map_methods_bench (docs/maps.md has its figures).
#include "coverage/MapError.h"
#include "coverage/MapModel.h"
#include "coverage/WallMap.h"
#include "link/ChannelTable.h"
#include "sim/SiteTruth.h"
#include "sim/SiteWalk.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace wabrin {
namespace {

// A site's truth on the sample plan's grid (1400 x 1000 pixels of 2 cm, nodes every 0.2 m),
// measured on the floor inside the outer walls, for the channels a walk sweeps.
struct FloorTruth {
    CSiteField field;
    std::vector<std::uint32_t> swept;
    GridSize size = GridOnPlan(1400, 1000, 10);
    std::vector<double> truth;

    explicit FloorTruth(SiteModel site) : field(std::move(site)) {
        for (const ChannelEntry& e : ChannelTable)
            if (e.channel == 1 || e.channel == 6 || e.channel == 11 || e.channel == 36 ||
                e.channel == 149)
                swept.push_back(e.frequency);
        TruthOptions o;
        o.swept = swept;
        o.recordsPerChannel = 300;
        truth = TruthGrid(field, size, o, 2);
        for (int j = 0; j < size.rows; ++j)
            for (int i = 0; i < size.columns; ++i) {
                const double x = field.Metres(i * size.cell), y = field.Metres(j * size.cell);
                if (x < 0.8 || x > 27.2 || y < 0.8 || y > 19.2)
                    truth[static_cast<std::size_t>(j) * size.columns + i] = kNoValue;
            }
    }
};

constexpr int kRadius = 250; // 5 m
const WalkArea kFloor{0.8, 0.8, 27.2, 19.2};

TEST(MapAccuracy, TheDefaultMethodOfAWalkBeatsLocalShepardAndItsUncertaintyIsCalibrated) {
    const Result<SiteModel> model = ReadSiteModel(WABRIN_SOURCE_DIR "/res/sample-site.json");
    ASSERT_TRUE(model.ok());
    const FloorTruth site(model.value());
    const GridSize& size = site.size;
    const std::vector<double>& truth = site.truth;
    const std::vector<GridSample> walk =
        WalkSamples(site.field, JitteredWalk(kFloor, 10, 1), site.swept, 300, 7920);

    CMapModel shepard(size, kRadius, {MapMethod::Shepard, false});
    shepard.SetSamples(walk);
    CMapModel automatic(size, kRadius, {std::nullopt, true});
    automatic.SetSamples(walk);
    const double todays = CompareWithTruth(shepard.Values(), truth, -67).rmseDb;
    const double chosen = CompareWithTruth(automatic.Values(), truth, -67).rmseDb;
    EXPECT_LT(chosen, todays);
    EXPECT_LT(chosen, 4.5);
    const double within = WithinTwoSigmaPercent(automatic.Values(), truth, automatic.Uncertainty());
    EXPECT_GE(within, 90.0);
    EXPECT_LE(within, 98.0);
}

// The walls of the concrete building drawn on its plan, 9 pixels thick, read back as the
// tool reads a plan picture.
std::shared_ptr<const CWallMap> DrawnWalls(const SiteModel& model, int width, int height) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 255);
    for (const SimWall& w : model.walls) {
        const double x0 = w.x1 / model.metresPerPixel, y0 = w.y1 / model.metresPerPixel;
        const double x1 = w.x2 / model.metresPerPixel, y1 = w.y2 / model.metresPerPixel;
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
        for (int k = 0; k <= steps; ++k) {
            const int cx = static_cast<int>(std::lround(x0 + (x1 - x0) * k / std::max(steps, 1)));
            const int cy = static_cast<int>(std::lround(y0 + (y1 - y0) * k / std::max(steps, 1)));
            for (int y = std::max(0, cy - 4); y <= std::min(height - 1, cy + 4); ++y)
                for (int x = std::max(0, cx - 4); x <= std::min(width - 1, cx + 4); ++x)
                    grey[static_cast<std::size_t>(y) * width + x] = 0;
        }
    }
    return std::make_shared<const CWallMap>(
        WallsOfPicture(width, height, grey, kThinnestWallPixels));
}

// The model method with the plan's walls on the concrete building, where walls carry the
// loss: below kriging and local Shepard on a walk of one point per 10 m², within 7.5 dB of
// the truth (map_methods_bench: 6.9-7.2 dB over five walks, kriging 7.5, Shepard 7.9).
TEST(MapAccuracy, TheModelWithThePlansWallsBeatsKrigingInAConcreteBuilding) {
    const Result<SiteModel> model = ReadSiteModel(WABRIN_SOURCE_DIR "/res/concrete-site.json");
    ASSERT_TRUE(model.ok());
    const FloorTruth site(model.value());
    const GridSize& size = site.size;
    const std::vector<double>& truth = site.truth;
    const std::vector<GridSample> walk =
        WalkSamples(site.field, JitteredWalk(kFloor, 10, 2), site.swept, 300, 2 * 7919 + 1);
    const auto rmse = [&](MapMethod method, bool bWalls) {
        CMapModel map(size, kRadius, {method, false});
        if (bWalls)
            map.SetWalls(DrawnWalls(model.value(), 1400, 1000));
        map.SetSamples(walk);
        return CompareWithTruth(map.Values(), truth, -67).rmseDb;
    };
    const double fitted = rmse(MapMethod::Model, true);
    EXPECT_LT(fitted, rmse(MapMethod::Kriging, false));
    EXPECT_LT(fitted, rmse(MapMethod::Shepard, false));
    EXPECT_LT(fitted, 7.5);
}

} // namespace
} // namespace wabrin
