// The map against the truth of the sample site: a seeded walk of one point per 10 m², mapped
// by the default method (auto) and by local Shepard, measured on the floor inside the outer
// walls. The bounds come from bench/map_methods_bench (docs/maps.md has its figures).
#include "coverage/MapError.h"
#include "coverage/MapModel.h"
#include "link/ChannelTable.h"
#include "sim/SiteTruth.h"
#include "sim/SiteWalk.h"

#include <gtest/gtest.h>

namespace wabrin {
namespace {

TEST(MapAccuracy, TheDefaultMethodOfAWalkBeatsLocalShepardAndItsUncertaintyIsCalibrated) {
    const Result<SiteModel> model = ReadSiteModel(WABRIN_SOURCE_DIR "/res/sample-site.json");
    ASSERT_TRUE(model.ok());
    const CSiteField field(model.value());
    std::vector<std::uint32_t> swept;
    for (const ChannelEntry& e : ChannelTable)
        if (e.channel == 1 || e.channel == 6 || e.channel == 11 || e.channel == 36 ||
            e.channel == 149)
            swept.push_back(e.frequency);
    // The sample plan (1400 x 1000 pixels of 2 cm), radius 5 m, nodes every 0.2 m.
    const GridSize size = GridOnPlan(1400, 1000, 10);
    constexpr int kRadius = 250;
    TruthOptions o;
    o.swept = swept;
    o.recordsPerChannel = 300;
    std::vector<double> truth = TruthGrid(field, size, o, 2);
    for (int j = 0; j < size.rows; ++j)
        for (int i = 0; i < size.columns; ++i) {
            const double x = field.Metres(i * size.cell), y = field.Metres(j * size.cell);
            if (x < 0.8 || x > 27.2 || y < 0.8 || y > 19.2)
                truth[static_cast<std::size_t>(j) * size.columns + i] = kNoValue;
        }
    const WalkArea floor{0.8, 0.8, 27.2, 19.2};
    const std::vector<GridSample> walk =
        WalkSamples(field, JitteredWalk(floor, 10, 1), swept, 300, 7920);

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

} // namespace
} // namespace wabrin
