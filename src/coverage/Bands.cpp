#include "coverage/Bands.h"

#include <algorithm>
#include <cmath>

namespace wabrin {

int CoverageBandOfDbm(int dbm) {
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

int CoverageBand(std::int16_t maxPower) {
    return CoverageBandOfDbm(maxPower / 16); // truncates toward zero
}

int CoverageBandOf(double dbm) {
    const double whole = std::trunc(std::clamp(dbm, -1.0e6, 1.0e6));
    return CoverageBandOfDbm(static_cast<int>(whole));
}

Rgb BandRgb(int band) {
    static constexpr Rgb colours[kCoverageBandCount] = {
        {0, 0, 0}, {192, 0, 0}, {0, 192, 0}, {0, 0, 192}, {255, 255, 255}};
    return colours[std::clamp(band, 0, kCoverageBandCount - 1)];
}

} // namespace wabrin
