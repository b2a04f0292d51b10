// Colour scales, the legend and the colouring of a view.
#include "coverage/ColourView.h"
#include "coverage/CoverageFixtures.h"

#include <algorithm>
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
        EXPECT_EQ(scale.Colour(c.dbm), Argb(255, MapBandRgb(c.mapBand))) << c.dbm;
        EXPECT_EQ(CoverageBand(test::Sixteenths(c.dbm)), c.markerBand) << c.dbm;
    }
}

TEST(ColourScale, DivergingIsAGreyThatShowsAtZeroRedBelowAndBlueAbove) {
    for (const auto& [lo, hi] : {std::pair(-10.0, 10.0), std::pair(-5.0, 20.0)}) {
        const CColourScale scale(CColourScale::Kind::Diverging, lo, hi, 1);
        EXPECT_EQ(scale.Colour(0), Argb(255, kNoChangeRgb)) << lo;
        EXPECT_EQ(scale.Colour(lo), Argb(255, {0x67, 0x00, 0x1f})) << lo;
        EXPECT_EQ(scale.Colour(hi), Argb(255, {0x05, 0x30, 0x61})) << hi;
    }
    const CColourScale autoScale =
        CColourScale::Automatic(CColourScale::Kind::Diverging, {NAN, 2.0, -6.0}, 1);
    EXPECT_EQ(autoScale.Min(), -6);
    EXPECT_EQ(autoScale.Max(), 6) << "symmetric about 0";
}

// CIE 1976 colour difference from white of an ARGB colour laid over white with its alpha:
// how a map value looks on a white plan.
double DifferenceFromWhiteOnWhite(std::uint32_t argb) {
    const double a = (argb >> 24) / 255.0;
    auto linear = [&](int shift) {
        const double c = (((argb >> shift) & 0xff) * a + 255.0 * (1 - a)) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(16), g = linear(8), b = linear(0);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    const double l = 116 * f(y) - 16, aa = 500 * (f(x) - f(y)), bb = 200 * (f(y) - f(z));
    return std::sqrt((100 - l) * (100 - l) + aa * aa + bb * bb);
}

// No value may look like the white plan that no data leaves: at the panel's opacity every
// colour a map can take stays clearly apart from white (a CIE76 difference of 20, about ten
// times what can just be told apart), the strongest band and "no change" included.
TEST(ColourScale, EveryValueShowsOnAWhitePlanAtThePanelsOpacity) {
    const struct {
        const char* name;
        CColourScale scale;
    } scales[] = {
        {"continuous", CColourScale()},
        {"bands", CColourScale(CColourScale::Kind::Bands, -95, -30, kDefaultOpacity)},
        {"difference", CColourScale(CColourScale::Kind::Diverging, -10, 10, kDefaultOpacity)},
        {"occupancy difference",
         CColourScale(CColourScale::Kind::DivergingLessIsBetter, -50, 50, kDefaultOpacity)},
        {"occupancy bands",
         CColourScale(CColourScale::Kind::OccupancyBands, 0, 100, kDefaultOpacity)},
    };
    for (const auto& [name, scale] : scales) {
        const double span = scale.Max() - scale.Min();
        for (int k = -10; k <= 210; ++k) {
            const double value = scale.Min() + span * k / 200.0;
            EXPECT_GE(DifferenceFromWhiteOnWhite(scale.Colour(value)), 20.0)
                << name << " at " << value;
        }
    }
    // The markers keep their own five colours, white for the strongest band among them.
    EXPECT_EQ(BandRgb(4), (Rgb{255, 255, 255}));
    EXPECT_EQ(BandRgb(3), MapBandRgb(3));
    EXPECT_NE(MapBandRgb(4), BandRgb(4));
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
    ASSERT_EQ(legend.ticks.size(), 7u) << "the fixed scale's ends are known: no end labels";
    EXPECT_EQ(legend.ticks.front().label, "-90");
    EXPECT_EQ(legend.ticks.front().position, 10);
    EXPECT_EQ(legend.ticks.back().label, "-30");
    EXPECT_EQ(legend.ticks.back().position, 130);
    EXPECT_EQ(legend.pixels.size(), 1310u);
    EXPECT_EQ(legend.pixels[0], CColourScale().OpaqueColour(-95));
    EXPECT_EQ(legend.pixels[130], CColourScale().OpaqueColour(-30));
}

// An automatic scale says where it starts and ends, to a tenth.
TEST(Legend, AnAutomaticScaleLabelsBothEnds) {
    const CColourScale scale =
        CColourScale::Automatic(CColourScale::Kind::Continuous, {-87.34, -41.21, NAN}, 0.6);
    const Legend legend = MakeLegend(scale, 200, 1, "dBm");
    ASSERT_GE(legend.ticks.size(), 4u);
    EXPECT_EQ(legend.ticks.front().label, "-87.3");
    EXPECT_EQ(legend.ticks.front().position, 0);
    EXPECT_TRUE(legend.ticks.front().bEnd);
    EXPECT_EQ(legend.ticks.back().label, "-41.2");
    EXPECT_EQ(legend.ticks.back().position, 199);
    EXPECT_TRUE(legend.ticks.back().bEnd);
    for (std::size_t k = 1; k + 1 < legend.ticks.size(); ++k)
        EXPECT_FALSE(legend.ticks[k].bEnd) << legend.ticks[k].label;
    // An end that is a round value is labelled once, as one.
    const Legend round =
        MakeLegend(CColourScale::Automatic(CColourScale::Kind::Continuous, {-90.0, -41.21}, 0.6),
                   200, 1, "dBm");
    EXPECT_EQ(round.ticks.front().label, "-90");
    EXPECT_FALSE(round.ticks.front().bEnd);
    EXPECT_EQ(round.ticks.back().label, "-41.2");
}

// Every band has a swatch of its own, whatever the scale's ends: -95..-30 would leave the
// strongest band one pixel wide.
TEST(Legend, TheBandsShowEveryBandAsASwatchOfItsOwn) {
    for (const auto& [lo, hi] : {std::pair(-95.0, -30.0), std::pair(-80.0, -60.0)}) {
        const CColourScale scale(CColourScale::Kind::Bands, lo, hi, kDefaultOpacity);
        const Legend legend = MakeLegend(scale, 200, 1, "dBm");
        for (int band = 0; band < kCoverageBandCount; ++band) {
            const std::uint32_t colour = Argb(255, MapBandRgb(band));
            const auto n = std::count(legend.pixels.begin(), legend.pixels.end(), colour);
            EXPECT_EQ(n, 40) << "band " << band << " of " << lo << ".." << hi;
        }
        std::vector<std::string> labels;
        std::vector<int> positions;
        for (const LegendTick& t : legend.ticks) {
            labels.push_back(t.label);
            positions.push_back(t.position);
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"-90", "-70", "-50", "-30"}));
        EXPECT_EQ(positions, (std::vector<int>{40, 80, 120, 160}));
    }
    // Occupancy's bands span 0..100 % whatever the scale's ends.
    const Legend occupancy =
        MakeLegend(CColourScale(CColourScale::Kind::OccupancyBands, 5, 30, 1), 101, 1, "%");
    EXPECT_EQ(occupancy.pixels.front(), Argb(255, OccupancyBandRgb(0)));
    EXPECT_EQ(occupancy.pixels.back(), Argb(255, OccupancyBandRgb(4)));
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
