/*
 * Models the Wi-Fi transmit mask as a curve that is piecewise linear in dB over the absolute
 * offset, and the share of power in a band as a ratio of numerical integrals of its linear
 * density; flat transmitters use a plain overlap ratio. OfdmShareIn divides by the integral over
 * plus and minus 1.5 widths, so the shares of disjoint bands that cover that span add up to one.
 */
#include "sim/SpectralMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wabrin {
namespace {

struct MaskPoint {
    double offset; // MHz from the centre
    double dbr;
};

// Points must rise in offset. Below the first point the level is flat; between points it is linear
// in dB; past the last it is minus infinity, which pow turns into zero. Example: offset 15 in the
// 20 MHz table lies between -20 at 11 and -28 at 20, t = 4/9, giving about -23.56.
double Interpolate(const MaskPoint* points, int n, double offset) {
    if (offset <= points[0].offset)
        return points[0].dbr;
    for (int i = 1; i < n; ++i)
        if (offset <= points[i].offset) {
            const double t =
                (offset - points[i - 1].offset) / (points[i].offset - points[i - 1].offset);
            return points[i - 1].dbr + t * (points[i].dbr - points[i - 1].dbr);
        }
    return -std::numeric_limits<double>::infinity();
}

// Milliwatt-like density of the mask, integrated by the midpoint rule in steps of 0.05 MHz:
// the mask's corners sit on whole MHz, so the sum is exact to well under 0.01 dB.
double MaskIntegral(int widthMHz, double lo, double hi) {
    constexpr double kStep = 0.05;
    if (hi <= lo)
        return 0;
    // At least one step: a band 0.12 MHz wide gets 3 steps of 0.04 MHz.
    const int steps = std::max(1, static_cast<int>(std::ceil((hi - lo) / kStep)));
    const double step = (hi - lo) / steps;
    double sum = 0;
    for (int i = 0; i < steps; ++i)
        sum += std::pow(10.0, OfdmMaskDbr(lo + (i + 0.5) * step, widthMHz) / 10);
    return sum * step;
}

} // namespace

double OfdmMaskDbr(double offsetMHz, int widthMHz) {
    static constexpr MaskPoint k20[] = {{9, 0}, {11, -20}, {20, -28}, {30, -40}};
    static constexpr MaskPoint k40[] = {{19, 0}, {21, -20}, {40, -28}, {60, -45}};
    static constexpr MaskPoint k80[] = {{39, 0}, {41, -20}, {80, -28}, {120, -40}};
    // Widths between the tiers fall to the lower table: 60 uses the 40 MHz table, and anything
    // under 40 uses the 20 MHz one.
    const MaskPoint* points = widthMHz >= 80 ? k80 : widthMHz >= 40 ? k40 : k20;
    return Interpolate(points, 4, std::abs(offsetMHz));
}

double OfdmShareIn(double centreMHz, int widthMHz, double loMHz, double hiMHz) {
    // The span, 30, 60 or 120 MHz, is the last point of each table, so clipping to it loses
    // nothing; a band wholly outside gives hi <= lo and a share of 0.
    const double span = 1.5 * widthMHz;
    const double total = MaskIntegral(widthMHz, -span, span);
    const double lo = std::max(loMHz - centreMHz, -span);
    const double hi = std::min(hiMHz - centreMHz, span);
    return MaskIntegral(widthMHz, lo, hi) / total;
}

double FlatShareIn(double centreMHz, double widthMHz, double loMHz, double hiMHz) {
    // Example: a block at 2450 MHz, 20 wide, and a band of 2445 to 2465 overlap from 2445 to 2460,
    // giving 15/20 = 0.75.
    const double lo = std::max(loMHz, centreMHz - widthMHz / 2);
    const double hi = std::min(hiMHz, centreMHz + widthMHz / 2);
    return hi > lo ? (hi - lo) / widthMHz : 0;
}

} // namespace wabrin
