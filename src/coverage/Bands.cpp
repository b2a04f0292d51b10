#include "coverage/Bands.h"

#include "survey/BoardRecord.h"

#include <algorithm>

namespace wabrin {

int CoverageBandOfDbm(int dbm) {
    return CoverageBandOf(static_cast<double>(dbm)); // whole dBm: the same edges
}

int CoverageBand(std::int16_t maxPower) {
    return CoverageBandOfDbm(WholeDbm(maxPower));
}

int CoverageBandOf(double dbm) {
    // A map value is an interpolated level, not a marker's whole-dBm readout: the
    // markers' truncation toward zero would lift values just under an edge into the band
    // above it.
    if (dbm < -90)
        return 0;
    if (dbm < -70)
        return 1;
    if (dbm < -50)
        return 2;
    if (dbm < -30)
        return 3;
    return 4;
}

Rgb BandRgb(int band) {
    static constexpr Rgb colours[kCoverageBandCount] = {
        {0, 0, 0}, {192, 0, 0}, {0, 192, 0}, {0, 0, 192}, {255, 255, 255}};
    return colours[std::clamp(band, 0, kCoverageBandCount - 1)];
}

Rgb MapBandRgb(int band) {
    constexpr Rgb kStrongest{255, 140, 0};
    return band >= kCoverageBandCount - 1 ? kStrongest : BandRgb(band);
}

} // namespace wabrin
