// Colour scales, the legend and the colouring of a view.
#include "coverage/ColourView.h"
#include "coverage/CoverageFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

std::uint32_t Argb(std::uint32_t alpha, Rgb c) {
    return alpha << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

constexpr Rgb kViridisFirst{68, 1, 84};
constexpr Rgb kViridisLast{253, 231, 37};

TEST(ColourScale, ContinuousRunsFromTheFirstToTheLastEntryWithTheOpacity) {
    const CColourScale scale; // -95..-30 dBm, opacity 0.6
    const std::uint32_t alpha = 153;
    EXPECT_EQ(scale.Colour(-95), Argb(alpha, kViridisFirst));
    EXPECT_EQ(scale.Colour(-120), Argb(alpha, kViridisFirst)) << "below the scale";
    EXPECT_EQ(scale.Colour(-30), Argb(alpha, kViridisLast));
    EXPECT_EQ(scale.Colour(0), Argb(alpha, kViridisLast)) << "above the scale";
    EXPECT_EQ(scale.Colour(NAN), 0u) << "no value is transparent";
    EXPECT_EQ(CColourScale(CColourScale::Kind::Continuous, -95, -30, 1).Colour(-95) >> 24, 255u);
    EXPECT_EQ(scale.OpaqueColour(-30), Argb(255, kViridisLast));
}

// A map value is compared exactly with the band edges; a marker's peak is read out in
// whole dBm truncated toward zero, so values just under an edge band differently.
TEST(ColourScale, BandsCompareTheExactValueWithTheEdgesWhileMarkersTruncate) {
    const CColourScale scale(CColourScale::Kind::Bands, -95, -30, 1);
    struct Case {
        double dbm;
        int mapBand;
        int markerBand;
    } cases[] = {{-91, 0, 0},   {-90.94, 0, 1}, {-90.9, 0, 1}, {-90, 1, 1},   {-71, 1, 1},
                 {-70.5, 1, 2}, {-70, 2, 2},    {-51, 2, 2},   {-50.5, 2, 3}, {-31, 3, 3},
                 {-30.5, 3, 4}, {-30, 4, 4},    {-10, 4, 4},   {-125, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CoverageBandOf(c.dbm), c.mapBand) << c.dbm;
        EXPECT_EQ(scale.Colour(c.dbm), Argb(255, BandRgb(c.mapBand))) << c.dbm;
        EXPECT_EQ(CoverageBand(test::Sixteenths(c.dbm)), c.markerBand) << c.dbm;
    }
}

TEST(ColourScale, DivergingIsLightAtZeroRedBelowAndBlueAbove) {
    for (const auto& [lo, hi] : {std::pair(-10.0, 10.0), std::pair(-5.0, 20.0)}) {
        const CColourScale scale(CColourScale::Kind::Diverging, lo, hi, 1);
        EXPECT_EQ(scale.Colour(0), Argb(255, {0xf7, 0xf7, 0xf7})) << lo;
        EXPECT_EQ(scale.Colour(lo), Argb(255, {0x67, 0x00, 0x1f})) << lo;
        EXPECT_EQ(scale.Colour(hi), Argb(255, {0x05, 0x30, 0x61})) << hi;
    }
    const CColourScale autoScale =
        CColourScale::Automatic(CColourScale::Kind::Diverging, {NAN, 2.0, -6.0}, 1);
    EXPECT_EQ(autoScale.Min(), -6);
    EXPECT_EQ(autoScale.Max(), 6) << "symmetric about 0";
}

TEST(ColourScale, AutomaticSpansTheValues) {
    const CColourScale scale =
        CColourScale::Automatic(CColourScale::Kind::Continuous, {NAN, -70, -40, -55}, 0.5);
    EXPECT_EQ(scale.Min(), -70);
    EXPECT_EQ(scale.Max(), -40);
    EXPECT_EQ(scale.Opacity(), 0.5);
}

TEST(Legend, TicksAtRoundValuesOrAtTheBandEdges) {
    const Legend legend = MakeLegend(CColourScale(), 131, 10, "dBm");
    ASSERT_EQ(legend.ticks.size(), 7u);
    EXPECT_EQ(legend.ticks.front().label, "-90");
    EXPECT_EQ(legend.ticks.front().position, 10);
    EXPECT_EQ(legend.ticks.back().label, "-30");
    EXPECT_EQ(legend.ticks.back().position, 130);
    EXPECT_EQ(legend.pixels.size(), 1310u);
    EXPECT_EQ(legend.pixels[0], CColourScale().OpaqueColour(-95));
    EXPECT_EQ(legend.pixels[130], CColourScale().OpaqueColour(-30));

    const Legend bands =
        MakeLegend(CColourScale(CColourScale::Kind::Bands, -95, -30, 0.6), 131, 10, "dBm");
    std::vector<std::string> labels;
    for (const LegendTick& t : bands.ticks)
        labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"-90", "-70", "-50", "-30"}));
}

// Three by two nodes, cell 4; node (2, 1) has no value.
const GridSize kSize{3, 2, 4};
const std::vector<double> kValues = {-90, -60, -30, -90, -60, NAN};

TEST(ColourView, PixelsShowNodesBlendBetweenThemAndStopAtTheGrid) {
    const CColourScale scale(CColourScale::Kind::Continuous, -90, -30, 1);
    std::vector<std::uint32_t> pixels(12 * 8);
    ColourView(kValues, kSize, scale, {0, 0, 1, 12, 8}, pixels.data(), 12);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 12 + x]; };
    EXPECT_EQ(at(0, 0), scale.Colour(-90));
    EXPECT_EQ(at(4, 4), scale.Colour(-60)) << "node (1, 1)";
    EXPECT_EQ(at(2, 0), scale.Colour(-75)) << "halfway between two nodes";
    EXPECT_EQ(at(5, 2), scale.Colour(-60)) << "beside a node without value: the nearest";
    EXPECT_EQ(at(8, 4), 0u) << "a node without value";
    EXPECT_EQ(at(11, 0), 0u) << "beyond the last node";
    EXPECT_EQ(at(9, 0), scale.Colour(-30)) << "nearer the last node than beyond it";

    // Zoomed in: two view pixels per plan pixel, starting at plan (4, 4).
    std::vector<std::uint32_t> zoomed(4 * 2);
    ColourView(kValues, kSize, scale, {0, 4, 0.5, 4, 2}, zoomed.data(), 4);
    EXPECT_EQ(zoomed[0], scale.Colour(-90));
    EXPECT_EQ(zoomed[2], scale.Colour(-90 + 30 * 0.25));
}

TEST(ColourView, AVerticalStepOfItsOwnStretchesOnlyTheRows) {
    const CColourScale scale(CColourScale::Kind::Continuous, -90, -30, 1);
    std::vector<std::uint32_t> square(12 * 8), stretched(12 * 4);
    ColourView(kValues, kSize, scale, {0, 0, 1, 12, 8}, square.data(), 12);
    ViewWindow view{0, 0, 1, 12, 4};
    view.planPerPixelY = 2; // row r shows plan row 2r
    ColourView(kValues, kSize, scale, view, stretched.data(), 12);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(stretched[y * 12 + x], square[2 * y * 12 + x]) << x << "," << y;
}

} // namespace
} // namespace wabrin
