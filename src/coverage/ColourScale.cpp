/*
 * Turns map values into ARGB colours and builds the legend bar that explains them. The constructor
 * fixes a scale's ends: a sequential scale runs from min to max through the 256 viridis entries,
 * and a diverging scale is centred on zero and uses a red-grey-blue ramp. It also precomputes a
 * colour table and the power and occupancy band colours, all carrying the alpha taken from the
 * opacity. Automatic derives the ends from a map's non-NaN values. MakeLegend samples the scale
 * across a pixel bar through OpaqueColour and places ticks at band edges, round values or the
 * scale's ends.
 */
#include "coverage/ColourScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wabrin {
namespace {

// viridis, the 256-entry table published with matplotlib (_cm_listed.py, by its
// authors released under CC0), each component rounded to 8 bits.
constexpr Rgb kViridis[256] = {
    {68, 1, 84},    {68, 2, 86},    {69, 4, 87},    {69, 5, 89},    {70, 7, 90},    {70, 8, 92},
    {70, 10, 93},   {70, 11, 94},   {71, 13, 96},   {71, 14, 97},   {71, 16, 99},   {71, 17, 100},
    {71, 19, 101},  {72, 20, 103},  {72, 22, 104},  {72, 23, 105},  {72, 24, 106},  {72, 26, 108},
    {72, 27, 109},  {72, 28, 110},  {72, 29, 111},  {72, 31, 112},  {72, 32, 113},  {72, 33, 115},
    {72, 35, 116},  {72, 36, 117},  {72, 37, 118},  {72, 38, 119},  {72, 40, 120},  {72, 41, 121},
    {71, 42, 122},  {71, 44, 122},  {71, 45, 123},  {71, 46, 124},  {71, 47, 125},  {70, 48, 126},
    {70, 50, 126},  {70, 51, 127},  {70, 52, 128},  {69, 53, 129},  {69, 55, 129},  {69, 56, 130},
    {68, 57, 131},  {68, 58, 131},  {68, 59, 132},  {67, 61, 132},  {67, 62, 133},  {66, 63, 133},
    {66, 64, 134},  {66, 65, 134},  {65, 66, 135},  {65, 68, 135},  {64, 69, 136},  {64, 70, 136},
    {63, 71, 136},  {63, 72, 137},  {62, 73, 137},  {62, 74, 137},  {62, 76, 138},  {61, 77, 138},
    {61, 78, 138},  {60, 79, 138},  {60, 80, 139},  {59, 81, 139},  {59, 82, 139},  {58, 83, 139},
    {58, 84, 140},  {57, 85, 140},  {57, 86, 140},  {56, 88, 140},  {56, 89, 140},  {55, 90, 140},
    {55, 91, 141},  {54, 92, 141},  {54, 93, 141},  {53, 94, 141},  {53, 95, 141},  {52, 96, 141},
    {52, 97, 141},  {51, 98, 141},  {51, 99, 141},  {50, 100, 142}, {50, 101, 142}, {49, 102, 142},
    {49, 103, 142}, {49, 104, 142}, {48, 105, 142}, {48, 106, 142}, {47, 107, 142}, {47, 108, 142},
    {46, 109, 142}, {46, 110, 142}, {46, 111, 142}, {45, 112, 142}, {45, 113, 142}, {44, 113, 142},
    {44, 114, 142}, {44, 115, 142}, {43, 116, 142}, {43, 117, 142}, {42, 118, 142}, {42, 119, 142},
    {42, 120, 142}, {41, 121, 142}, {41, 122, 142}, {41, 123, 142}, {40, 124, 142}, {40, 125, 142},
    {39, 126, 142}, {39, 127, 142}, {39, 128, 142}, {38, 129, 142}, {38, 130, 142}, {38, 130, 142},
    {37, 131, 142}, {37, 132, 142}, {37, 133, 142}, {36, 134, 142}, {36, 135, 142}, {35, 136, 142},
    {35, 137, 142}, {35, 138, 141}, {34, 139, 141}, {34, 140, 141}, {34, 141, 141}, {33, 142, 141},
    {33, 143, 141}, {33, 144, 141}, {33, 145, 140}, {32, 146, 140}, {32, 146, 140}, {32, 147, 140},
    {31, 148, 140}, {31, 149, 139}, {31, 150, 139}, {31, 151, 139}, {31, 152, 139}, {31, 153, 138},
    {31, 154, 138}, {30, 155, 138}, {30, 156, 137}, {30, 157, 137}, {31, 158, 137}, {31, 159, 136},
    {31, 160, 136}, {31, 161, 136}, {31, 161, 135}, {31, 162, 135}, {32, 163, 134}, {32, 164, 134},
    {33, 165, 133}, {33, 166, 133}, {34, 167, 133}, {34, 168, 132}, {35, 169, 131}, {36, 170, 131},
    {37, 171, 130}, {37, 172, 130}, {38, 173, 129}, {39, 173, 129}, {40, 174, 128}, {41, 175, 127},
    {42, 176, 127}, {44, 177, 126}, {45, 178, 125}, {46, 179, 124}, {47, 180, 124}, {49, 181, 123},
    {50, 182, 122}, {52, 182, 121}, {53, 183, 121}, {55, 184, 120}, {56, 185, 119}, {58, 186, 118},
    {59, 187, 117}, {61, 188, 116}, {63, 188, 115}, {64, 189, 114}, {66, 190, 113}, {68, 191, 112},
    {70, 192, 111}, {72, 193, 110}, {74, 193, 109}, {76, 194, 108}, {78, 195, 107}, {80, 196, 106},
    {82, 197, 105}, {84, 197, 104}, {86, 198, 103}, {88, 199, 101}, {90, 200, 100}, {92, 200, 99},
    {94, 201, 98},  {96, 202, 96},  {99, 203, 95},  {101, 203, 94}, {103, 204, 92}, {105, 205, 91},
    {108, 205, 90}, {110, 206, 88}, {112, 207, 87}, {115, 208, 86}, {117, 208, 84}, {119, 209, 83},
    {122, 209, 81}, {124, 210, 80}, {127, 211, 78}, {129, 211, 77}, {132, 212, 75}, {134, 213, 73},
    {137, 213, 72}, {139, 214, 70}, {142, 214, 69}, {144, 215, 67}, {147, 215, 65}, {149, 216, 64},
    {152, 216, 62}, {155, 217, 60}, {157, 217, 59}, {160, 218, 57}, {162, 218, 55}, {165, 219, 54},
    {168, 219, 52}, {170, 220, 50}, {173, 220, 48}, {176, 221, 47}, {178, 221, 45}, {181, 222, 43},
    {184, 222, 41}, {186, 222, 40}, {189, 223, 38}, {192, 223, 37}, {194, 223, 35}, {197, 224, 33},
    {200, 224, 32}, {202, 225, 31}, {205, 225, 29}, {208, 225, 28}, {210, 226, 27}, {213, 226, 26},
    {216, 226, 25}, {218, 227, 25}, {221, 227, 24}, {223, 227, 24}, {226, 228, 24}, {229, 228, 25},
    {231, 228, 25}, {234, 229, 26}, {236, 229, 27}, {239, 229, 28}, {241, 229, 29}, {244, 230, 30},
    {246, 230, 32}, {248, 230, 33}, {251, 231, 35}, {253, 231, 37},
};

// A difference's scale, red for worse to blue for better: the darker classes of
// ColorBrewer's RdBu (colorbrewer2.org) on either side, meeting at a mid grey for no change.
// RdBu's own middle is nearly white (f7f7f7), which over a white plan cannot be told from
// no map at all; the grey stays visible at the panel's opacity and is still the lightest
// colour of the scale, so a larger change is darker either way.
constexpr Rgb kRedGreyBlue[7] = {{0x67, 0x00, 0x1f}, {0xb2, 0x18, 0x2b}, {0xd6, 0x60, 0x4d},
                                 kNoChangeRgb,       {0x43, 0x93, 0xc3}, {0x21, 0x66, 0xac},
                                 {0x05, 0x30, 0x61}};
// Seven classes leave six intervals to interpolate across.
constexpr int kRedGreyBlueSteps = 6;

// The alpha goes in the top byte, then red, green and blue. The class {0xb2, 0x18, 0x2b} at alpha
// 255 packs to 0xFFB2182B.
std::uint32_t Argb(Rgb c, std::uint32_t alpha) {
    return alpha << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The diverging scheme at t in [0, 1], linear between its classes.
Rgb RedBlueAt(double t) {
    // t = 0.5 gives x = 3, k = 3 and f = 0, which is exactly the grey class. t = 1 gives x = 6; k
    // is capped at 5 with f = 1, so the result is exactly the last class and kRedGreyBlue[k + 1]
    // never reads past the end.
    const double x = std::clamp(t, 0.0, 1.0) * kRedGreyBlueSteps;
    const int k = std::min(static_cast<int>(x), kRedGreyBlueSteps - 1);
    const double f = x - k;
    auto mix = [f](std::uint8_t a, std::uint8_t b) {
        // The uint8_t operands promote to int, so b - a may be negative when a component falls
        // between classes, and lround rounds the result to the nearest level.
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
    };
    const Rgb a = kRedGreyBlue[k], b = kRedGreyBlue[k + 1];
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// A step of 1, 2 or 5 times a power of ten giving four to eight ticks over span.
double NiceStep(double span) {
    // Span 60 gives raw 7.5 with power 1; 1, 2 and 5 are all too small, so the step is 10. Span 37
    // gives raw 4.625 and a step of 5.
    const double raw = span / 8.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power)
            return m * power;
    return 10.0 * power;
}

std::string TickLabel(double value) {
    char text[32];
    // Repeated adding of the step can leave zero as a tiny residue such as 1e-15. That residue is
    // printed as "0" rather than in %g's exponent form.
    std::snprintf(text, sizeof text, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return text;
}

// An end of a scale to a tenth: "-87.3", "-41" for a whole value.
std::string EndLabel(double value) {
    char text[32];
    // -87.34 becomes "-87.3", -41.0 becomes "-41", and -0.04 becomes "-0.0", then "-0", and
    // finally "0".
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string label = text;
    if (label.size() > 2 && label.compare(label.size() - 2, 2, ".0") == 0)
        label.resize(label.size() - 2);
    return label == "-0" ? "0" : label;
}

} // namespace

CColourScale::CColourScale(Kind kind, double min, double max, double opacity)
    : m_kind(kind), m_min(min), m_max(max), m_opacity(std::clamp(opacity, 0.0, 1.0)) {
    // Equal ends such as -60 and -60 become -60..-59, so the divisions below never divide by zero.
    if (!(m_max > m_min)) // an empty or reversed scale: one unit around min
        m_max = m_min + 1.0;
    const bool bDiverging = IsDiverging(m_kind);
    // A diverging scale needs zero strictly inside its ends. If it is not, the scale is made
    // symmetric around the larger magnitude, with at least 1: 2..10 becomes -10..10, and 0..0
    // (already turned into 0..1 above) becomes -1..1.
    if (bDiverging && !(m_min < 0 && m_max > 0)) {
        const double half = std::max({std::abs(m_min), std::abs(m_max), 1.0});
        m_min = -half;
        m_max = half;
    }
    // An opacity of 0.6 gives lround(153.0), so alpha is 153.
    const auto alpha = static_cast<std::uint32_t>(std::lround(m_opacity * 255.0));
    if (bDiverging) {
        // Each side of zero gets its own factor, so zero lands at 0.5 even with unequal ends. For
        // -5..20, the low factor 0.1 with offset 0.5 takes -5 to 0, and the high factor 0.025
        // takes 20 to 1.
        m_lowScale = -0.5 / m_min; // min..0 to 0..0.5
        m_lowOffset = 0.5;
        m_highScale = 0.5 / m_max; // 0..max to 0.5..1
        m_highOffset = 0.5;
    } else {
        m_lowScale = m_highScale = 1.0 / (m_max - m_min);
        m_lowOffset = m_highOffset = -m_min / (m_max - m_min);
    }
    // The diverging table has 257 entries, so i / 256 reaches exactly 1.0 and entry 128 is exactly
    // 0.5, the no-change grey. The sequential table has 256 entries, one for each viridis row.
    m_nLast = bDiverging ? 256 : 255;
    // For less-is-better values the ramp runs backwards, so the scale's minimum takes the darkest
    // blue (better) and its maximum the darkest red.
    const bool bReversed = m_kind == Kind::DivergingLessIsBetter;
    for (int i = 0; i <= m_nLast; ++i)
        m_table[i] = Argb(
            bDiverging ? RedBlueAt(bReversed ? 1.0 - i / 256.0 : i / 256.0) : kViridis[i], alpha);
    // The band colours do not depend on the ends; they take only the scale's alpha.
    for (int b = 0; b < kCoverageBandCount; ++b)
        m_bands[b] = Argb(MapBandRgb(b), alpha);
    for (int b = 0; b < kOccupancyBandCount; ++b)
        m_occupancyBands[b] = Argb(OccupancyBandRgb(b), alpha);
}

CColourScale CColourScale::Automatic(Kind kind, const std::vector<double>& values, double opacity) {
    double lo = INFINITY, hi = -INFINITY;
    for (const double v : values)
        if (v == v) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // lo > hi holds only when no value was a number, and then the default ends are used.
    if (lo > hi)
        return CColourScale(kind, IsDiverging(kind) ? -1.0 : kDefaultScaleMin,
                            IsDiverging(kind) ? 1.0 : kDefaultScaleMax, opacity);
    CColourScale scale;
    if (IsDiverging(kind)) {
        // The 1e-3 floor gives an all-zero map a nonzero span. Because -half < 0 < half, the
        // constructor keeps these ends, so 0.2 stays -0.2..0.2.
        const double half = std::max({std::abs(lo), std::abs(hi), 1e-3});
        scale = CColourScale(kind, -half, half, opacity);
    } else {
        // A flat map at -60 gets the ends -60.5..-59.5.
        if (hi - lo < 1e-3) {
            lo -= 0.5;
            hi += 0.5;
        }
        scale = CColourScale(kind, lo, hi, opacity);
    }
    // Marking the scale automatic makes MakeLegend label its ends when they are not round values.
    scale.m_bAutomatic = true;
    return scale;
}

Legend MakeLegend(const CColourScale& scale, int width, int height, const std::string& unit) {
    Legend legend;
    // A width of at least 2 keeps the width - 1 divisors below nonzero.
    legend.width = std::max(width, 2);
    legend.height = std::max(height, 1);
    legend.unit = unit;
    legend.pixels.resize(static_cast<std::size_t>(legend.width) * legend.height);
    const CColourScale::Kind kind = scale.GetKind();
    const bool bPowerBands = kind == CColourScale::Kind::Bands;
    const bool bOccupancyBands = kind == CColourScale::Kind::OccupancyBands;
    // The bands' colours do not depend on the scale's ends: the bar spans them all.
    const double lo = bOccupancyBands ? 0.0 : scale.Min();
    const double hi = bOccupancyBands ? 100.0 : scale.Max();
    // Equal swatches for the power bands, the lowest and the highest open-ended.
    constexpr double kPowerEdges[] = {-90.0, -70.0, -50.0, -30.0};
    constexpr int kSwatches = static_cast<int>(std::size(kPowerEdges)) + 1;
    auto colourAt = [&](int x) {
        if (bPowerBands) {
            // Each power swatch is drawn with the lowest value of its band: -91 for the band below
            // -90, then -90, -70, -50 and -30. With width 100, pixels 0-19 form band 0 and pixels
            // 80-99 form band 4.
            const int band = std::min(x * kSwatches / legend.width, kSwatches - 1);
            return scale.OpaqueColour(band == 0 ? kPowerEdges[0] - 1 : kPowerEdges[band - 1]);
        }
        // Pixel 0 samples lo and pixel width - 1 samples hi, with a linear spread between them.
        return scale.OpaqueColour(lo + (hi - lo) * x / (legend.width - 1));
    };
    for (int x = 0; x < legend.width; ++x) {
        const std::uint32_t c = colourAt(x);
        for (int y = 0; y < legend.height; ++y)
            legend.pixels[static_cast<std::size_t>(y) * legend.width + x] = c;
    }
    auto positionOf = [&](double v) {
        return static_cast<int>(std::lround((v - lo) / (hi - lo) * (legend.width - 1)));
    };
    if (bPowerBands) {
        for (int k = 0; k < kSwatches - 1; ++k)
            legend.ticks.push_back(
                {(k + 1) * legend.width / kSwatches, kPowerEdges[k], TickLabel(kPowerEdges[k])});
        return legend;
    }
    std::vector<double> values;
    if (bOccupancyBands) {
        // Both ends and every edge, so each band's span can be read.
        values = {0.0, 10.0, 25.0, 50.0, 75.0, 100.0};
    } else {
        const double step = NiceStep(hi - lo);
        // Ticks start at the first multiple of step at or above lo, with small tolerances at both
        // ends. For lo -87.3 and hi -41.2 the step is 10, giving -80, -70, -60 and -50.
        for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9 * step; v += step)
            values.push_back(v);
    }
    for (const double v : values)
        legend.ticks.push_back({positionOf(v), v, TickLabel(v)});
    if (!bOccupancyBands && scale.IsAutomatic()) {
        // An automatic scale's ends that are not round values are labelled as well.
        auto isTick = [&](int position) {
            return std::any_of(legend.ticks.begin(), legend.ticks.end(),
                               [&](const LegendTick& t) { return t.position == position; });
        };
        // The automatic ends, -87.3 and -41.2 in that example, get their own labels, but only
        // where no round tick already sits on the first or last pixel.
        if (!isTick(0))
            legend.ticks.insert(legend.ticks.begin(), {0, lo, EndLabel(lo), true});
        if (!isTick(legend.width - 1))
            legend.ticks.push_back({legend.width - 1, hi, EndLabel(hi), true});
    }
    return legend;
}

} // namespace wabrin
