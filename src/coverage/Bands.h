// The five coverage bands of a power and their colours: the survey markers and the
// coverage map's "bands" mode share the bands; the map's strongest band has a colour of
// its own (the markers' white would read as a plan without a map there).
#pragma once

#include <cstdint>

namespace wabrin {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr int kCoverageBandCount = 5;

// Band 0..4 of a power in whole dBm: below -90, -90..-71, -70..-51, -50..-31, -30 and up.
int CoverageBandOfDbm(int dbm);
// Band of a peak power in 1/16 dBm, whole dBm truncated toward zero (-1455 is -90 dBm).
int CoverageBand(std::int16_t maxPower);
// Band of a map value in dBm, the exact value against the band edges: below -90, below
// -70, below -50, below -30, -30 and up (-90.94 is below -90, -70.5 below -70).
int CoverageBandOf(double dbm);
// The markers' colours: black, dark red, dark green, dark blue, white; bands outside 0..4
// are clamped.
Rgb BandRgb(int band);
// The map's: the markers' colours with dark orange for the strongest band, which shows on a
// white plan where white would not.
Rgb MapBandRgb(int band);

} // namespace wabrin
