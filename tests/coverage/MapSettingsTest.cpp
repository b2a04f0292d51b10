// One definition of a map: its options as the panel, map and report take them, the
// lengths in pixels or metres, the title, the default scales, round scale lengths and the
// covered share.
#include "coverage/MapSettings.h"
#include "coverage/ColourView.h"
#include "coverage/MapArea.h"
#include "coverage/ScaleLength.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

std::optional<std::uint32_t> TwoChannels(int channel) {
    if (channel == 6)
        return 2437 * 20;
    if (channel == 36)
        return 5180 * 20;
    return std::nullopt;
}

std::string Parse(std::initializer_list<std::pair<const char*, const char*>> options,
                  MapSettings& settings) {
    for (const auto& [arg, value] : options)
        if (std::string problem = ParseMapOption(arg, value, settings, TwoChannels);
            !problem.empty())
            return problem;
    return {};
}

TEST(MapSettings, OptionsSetTheMapAndTheTitleNamesIt) {
    MapSettings s;
    EXPECT_EQ(MapTitle(s), "peak, all channels");
    EXPECT_EQ(s.RadiusPixels(), 150);
    EXPECT_EQ(s.CellPixels(), 4);
    ASSERT_EQ(Parse({{"--metric", "mean"},
                     {"--channel", "6"},
                     {"--radius", "80"},
                     {"--cell", "8"},
                     {"--threshold", "-80"},
                     {"--scale", "-90,-40"},
                     {"--colours", "bands"},
                     {"--opacity", "0.5"}},
                    s),
              "");
    EXPECT_EQ(MapTitle(s), "mean, channel 6");
    EXPECT_EQ(MapTitle(s, true), "mean, channel 6, after minus before");
    EXPECT_EQ(s.selection.Frequency(), 2437u * 20);
    EXPECT_EQ(s.RadiusPixels(), 80);
    EXPECT_EQ(s.CellPixels(), 8);
    EXPECT_EQ(s.threshold, -80);
    EXPECT_TRUE(s.bBands);
    EXPECT_EQ(s.opacity, 0.5);
    const CColourScale scale = MapScale(s, false, {});
    EXPECT_EQ(scale.Min(), -90);
    EXPECT_EQ(scale.Max(), -40);
    EXPECT_EQ(scale.GetKind(), CColourScale::Kind::Bands);
}

TEST(MapSettings, WrongValuesAreRefusedWithTheOptionsName) {
    const std::pair<const char*, const char*> wrong[] = {
        {"--channel", "15"},    {"--band", "3"},      {"--metric", "loudness"},
        {"--scale", "-30,-95"}, {"--opacity", "2"},   {"--radius", "0"},
        {"--cell", "2.5"},      {"--radius", "-5m"},  {"--threshold", "loud"},
        {"--colours", "pink"},  {"--frobnicate", "1"}};
    for (const auto& [arg, value] : wrong) {
        MapSettings s;
        EXPECT_NE(Parse({{arg, value}}, s), "") << arg << " " << value;
    }
    MapSettings s;
    EXPECT_EQ(Parse({{"--channel", "6"}, {"--band", "5"}}, s),
              "--channel and --band exclude each other");
}

TEST(MapSettings, DefaultScalesOfPowerOccupancyAndDifference) {
    EXPECT_EQ(DefaultScale(Metric::Peak, false), std::make_pair(-95.0, -30.0));
    EXPECT_EQ(DefaultScale(Metric::Occupancy, false), std::make_pair(0.0, 100.0));
    EXPECT_EQ(DefaultScale(Metric::Peak, true), std::make_pair(-10.0, 10.0));
}

// The number of pixels of a plan-sized picture of the grid that are coloured.
double ColouredPixels(const CCoverageGrid& grid, int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    ColourView(grid.Values(), grid.Size(), CColourScale(), {0, 0, 1, width, height}, pixels.data(),
               static_cast<std::size_t>(width));
    return double(std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p; }));
}

TEST(MapSettings, OccupancyHasItsOwnBandsAndLessIsBetterInAComparison) {
    MapSettings s;
    ASSERT_EQ(Parse({{"--metric", "occupancy"}, {"--colours", "bands"}}, s), "");
    const CColourScale bands = MapScale(s, false, {});
    EXPECT_EQ(bands.GetKind(), CColourScale::Kind::OccupancyBands);
    // Five distinct colours at the exact edges, none of them the white of a strong signal.
    const double at[] = {0, 9.99, 10, 24.9, 25, 49.9, 50, 74.9, 75, 100};
    for (int k = 0; k < 10; k += 2) {
        EXPECT_EQ(bands.OpaqueColour(at[k]), bands.OpaqueColour(at[k + 1])) << at[k];
        EXPECT_NE(bands.OpaqueColour(at[k]), 0xffffffffu) << at[k];
        if (k > 0) {
            EXPECT_NE(bands.OpaqueColour(at[k]), bands.OpaqueColour(at[k - 1])) << at[k];
        }
    }
    std::vector<std::string> labels;
    for (const LegendTick& tick : MakeLegend(bands, 200, 1, "%").ticks)
        labels.push_back(tick.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "10", "25", "50", "75", "100"}));

    // A comparison: busier (after minus before above 0) is red, quieter blue.
    const CColourScale difference = MapScale(s, true, {});
    EXPECT_EQ(difference.Min(), -50);
    const std::uint32_t busier = difference.OpaqueColour(40),
                        quieter = difference.OpaqueColour(-40);
    EXPECT_GT((busier >> 16) & 0xff, busier & 0xff);
    EXPECT_GT(quieter & 0xff, (quieter >> 16) & 0xff);
}

TEST(MapParts, TheMapCoversTheWholePlanAndTheAreaIsWhatIsDrawn) {
    // 400 x 300 at a cell of 100, every node within the radius of the one point: the whole
    // plan is drawn and mapped, its last half cells included.
    const CCoverageGrid all = GridOfSamples({{200, 150, -60.0}}, GridOnPlan(400, 300, 100), 1000);
    EXPECT_EQ(ColouredPixels(all, 400, 300), 400.0 * 300);
    const CoveredArea whole = CoveredAreaOf(all.Values(), all.Size(), -67, 400, 300);
    EXPECT_EQ(whole.mappedPixels, 400.0 * 300);
    EXPECT_EQ(whole.planPixels, 400.0 * 300);
    EXPECT_DOUBLE_EQ(whole.Percent(), 100.0);
    EXPECT_EQ(CoveredText(whole, -67, "dBm", 0.05),
              "300 m² of the 300 m² mapped (100.0 %) at or above -67 dBm; plan 300 m²");

    // Points near the edges with short radii at several cells: the mapped area is exactly
    // the coloured one, and the covered part the cells of the nodes at or above the level.
    for (int cell : {1, 3, 4, 7, 100}) {
        const CCoverageGrid grid = GridOfSamples(
            {{10, 10, -50.0}, {395, 290, -80.0}, {200, 0, -70.0}}, GridOnPlan(400, 300, cell), 60);
        const CoveredArea area = CoveredAreaOf(grid.Values(), grid.Size(), -67, 400, 300);
        EXPECT_EQ(area.mappedPixels, ColouredPixels(grid, 400, 300)) << cell;
        EXPECT_GT(area.coveredPixels, 0) << cell;
        EXPECT_LT(area.coveredPixels, area.mappedPixels) << cell;
        EXPECT_LT(area.mappedPixels, area.planPixels) << cell;
        // Several levels in one pass: below every value all of the mapped area, above every
        // value none, and no more the higher the level.
        const double levels[] = {-90, -67, -60, -40};
        const std::vector<CoveredArea> areas =
            CoveredAreasOf(grid.Values(), grid.Size(), levels, 400, 300);
        ASSERT_EQ(areas.size(), 4u);
        EXPECT_EQ(areas[0].coveredPixels, area.mappedPixels) << cell;
        EXPECT_EQ(areas[1].coveredPixels, area.coveredPixels) << cell;
        EXPECT_LE(areas[2].coveredPixels, areas[1].coveredPixels) << cell;
        EXPECT_EQ(areas[3].coveredPixels, 0) << cell;
        for (const CoveredArea& a : areas)
            EXPECT_EQ(a.mappedPixels, area.mappedPixels) << cell;
    }
    const CoveredArea none = CoveredAreaOf({}, GridSize{}, -67, 400, 300);
    EXPECT_EQ(none.Percent(), 0.0);
    EXPECT_EQ(CoveredText(none, -67, "dBm", std::nullopt),
              "0.0 % of the area mapped at or above -67 dBm; mapped 0.0 % of the plan (no "
              "scale set)");
}

TEST(MapParts, RoundScaleLengths) {
    const std::pair<double, double> lengths[] = {{7.3, 5},    {5, 5},       {19.9, 10},
                                                 {0.34, 0.2}, {1500, 1000}, {0, 0}};
    for (const auto& [max, expected] : lengths)
        EXPECT_DOUBLE_EQ(RoundScaleLength(max), expected) << max;
    EXPECT_EQ(LengthText(0.5), "0.5 m");
    EXPECT_EQ(LengthText(2000), "2 km");
}

} // namespace
} // namespace wabrin
