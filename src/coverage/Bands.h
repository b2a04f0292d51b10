// The five coverage bands of a power and their colours: the survey markers and the
// coverage map's "bands" mode share them.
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
// Band of a power in dBm, truncated toward zero as the markers do.
int CoverageBandOf(double dbm);
// Black, dark red, dark green, dark blue, white; bands outside 0..4 are clamped.
Rgb BandRgb(int band);

} // namespace wabrin
