// Colour scales for coverage values, as 32-bit ARGB pixels (0xAARRGGBB, not
// premultiplied; 0 is transparent): a perceptually uniform continuous scale, the five
// marker bands, and a diverging scale centred on 0 for differences. Values below or
// above the scale take its end colours; no value (NaN) is transparent.
#pragma once

#include "coverage/Bands.h"
#include "coverage/OccupancyBands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wabrin {

constexpr double kDefaultScaleMin = -95.0; // dBm: maps of different floors and days compare
constexpr double kDefaultScaleMax = -30.0;
constexpr double kDefaultOpacity = 0.6;
// A difference of 0 ("no change"): a mid grey that shows on a white plan.
constexpr Rgb kNoChangeRgb{150, 150, 150};

class CColourScale {
public:
    enum class Kind {
        Continuous, // viridis, min dark blue to max yellow
        Bands,      // the markers' five bands, exact value against the edges (min and max label the
                    // legend)
        Diverging,  // red below 0, grey at 0, blue above: min..0 and 0..max each half
        // Occupancy's own bands, less is better: 0-10, 10-25, 25-50, 50-75, 75-100 %, from
        // green through yellow to red.
        OccupancyBands,
        // Diverging for a difference where less is better (occupancy): blue below 0, red above.
        DivergingLessIsBetter,
    };
    static bool IsDiverging(Kind kind) {
        return kind == Kind::Diverging || kind == Kind::DivergingLessIsBetter;
    }

    CColourScale(Kind kind = Kind::Continuous, double min = kDefaultScaleMin,
                 double max = kDefaultScaleMax, double opacity = kDefaultOpacity);
    // The scale spanning the values that are not NaN (for Diverging, symmetric about 0).
    static CColourScale Automatic(Kind kind, const std::vector<double>& values, double opacity);

    Kind GetKind() const { return m_kind; }
    // Made by Automatic: its ends are the values', which its legend labels.
    bool IsAutomatic() const { return m_bAutomatic; }
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    double Opacity() const { return m_opacity; }

    std::uint32_t Colour(double value) const {
        if (value != value)
            return 0;
        if (m_kind == Kind::Bands)
            return m_bands[CoverageBandOf(value)];
        if (m_kind == Kind::OccupancyBands)
            return m_occupancyBands[OccupancyBandOf(value)];
        return m_table[TableIndex(value)];
    }
    // The colour without the opacity (for a legend).
    std::uint32_t OpaqueColour(double value) const { return Colour(value) | 0xff000000u; }

private:
    int TableIndex(double value) const {
        // t in [0, 1] along the table; Diverging maps min..0 and 0..max to each half.
        const double t =
            value < 0 ? value * m_lowScale + m_lowOffset : value * m_highScale + m_highOffset;
        return static_cast<int>(std::clamp(t, 0.0, 1.0) * m_nLast + 0.5);
    }

    Kind m_kind;
    bool m_bAutomatic = false;
    double m_min;
    double m_max;
    double m_opacity;
    double m_lowScale, m_lowOffset, m_highScale, m_highOffset;
    int m_nLast; // the last entry of the table: 255, or 256 so that 0 has its own
    std::array<std::uint32_t, 257> m_table{};
    std::array<std::uint32_t, kCoverageBandCount> m_bands{};
    std::array<std::uint32_t, kOccupancyBandCount> m_occupancyBands{};
};

// One tick of a legend: where it lies along the bar (pixels from its left end), its
// value and the text to write under it.
struct LegendTick {
    int position = 0;
    double value = 0;
    std::string label;
    bool bEnd = false; // an end of an automatic scale: its label goes before the round ones
};

// A horizontal colour bar, opaque, with ticks at round values. An automatic continuous or
// diverging scale gets a tick at each end that is not a round value as well, so the bar
// says what it spans. The bands show every band whatever the scale's ends: the five power bands
// as five equal swatches with ticks at the edges between them, occupancy's from 0 to 100 %
// with a tick at every edge. The caller draws the labels with its own font.
struct Legend {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // row-major ARGB
    std::vector<LegendTick> ticks;
    std::string unit; // "dBm", "%" or "dB"
};
Legend MakeLegend(const CColourScale& scale, int width, int height, const std::string& unit);

} // namespace wabrin
