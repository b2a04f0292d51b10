/*
 * Produces survey positions and simulated readings at them. JitteredWalk lays a grid of cells of
 * about m2PerPoint each over the area and places one seeded, jittered point per cell. WalkSamples
 * snaps each point to a plan pixel and reads it through SweepPeak, which draws the given number of
 * readings per swept channel from the field and keeps the largest. One CSimRandom per WalkSamples
 * call is shared by all points in walk order, so a point's readings depend on the draws made
 * before it.
 */
#include "sim/SiteWalk.h"

#include <algorithm>
#include <cmath>

namespace wabrin {

std::vector<std::pair<double, double>> JitteredWalk(const WalkArea& area, double m2PerPoint,
                                                    std::uint64_t seed) {
    const double width = area.right - area.left, height = area.bottom - area.top;
    const double side = std::sqrt(m2PerPoint);
    // Counts are rounded and at least one: a 10 m width at 4 m² per point gives side 2 and 5
    // columns. Cells then stretch to fill the area exactly, so their area can differ from
    // m2PerPoint.
    const int columns = std::max(1, static_cast<int>(std::lround(width / side)));
    const int rows = std::max(1, static_cast<int>(std::lround(height / side)));
    const double cw = width / columns, ch = height / rows;
    CSimRandom random(seed);
    std::vector<std::pair<double, double>> walk;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // x is drawn before y for each cell, row by row, so the seed fixes the whole walk in
            // that order.
            const double x = area.left + cw * (i + 0.25 + 0.5 * random.Uniform());
            const double y = area.top + ch * (j + 0.25 + 0.5 * random.Uniform());
            walk.emplace_back(x, y);
        }
    return walk;
}

double SweepPeak(const CSiteField& field, double x, double y,
                 const std::vector<std::uint32_t>& swept, int records, CSimRandom& random) {
    const std::vector<double> received = field.ReceivedMw(x, y);
    // With no swept channel or zero records, the result stays at -125.
    double peak = -125;
    for (std::uint32_t f : swept) {
        const std::vector<CSiteField::Contribution> c = field.Contributions(received, f);
        for (int k = 0; k < records; ++k)
            peak = std::max(peak, field.Read(c, random).totalDbm);
    }
    // Truncates toward zero in 1/16 dB steps: -70.03 times 16 is -1120.48, truncated to -1120,
    // giving -70.0.
    return std::trunc(peak * 16) / 16;
}

std::vector<GridSample> WalkSamples(const CSiteField& field,
                                    const std::vector<std::pair<double, double>>& walk,
                                    const std::vector<std::uint32_t>& swept, int records,
                                    std::uint64_t seed) {
    CSimRandom random(seed);
    const double perPixel = field.Model().metresPerPixel;
    std::vector<GridSample> samples;
    for (const auto& [x, y] : walk) {
        // The reading is taken at the rounded pixel's own position in metres, so the sample's
        // value matches the pixel it is stored at.
        const int px = static_cast<int>(std::lround(x / perPixel));
        const int py = static_cast<int>(std::lround(y / perPixel));
        samples.push_back({px, py, SweepPeak(field, px * perPixel, py * perPixel, swept, records,
                                             random)});
    }
    return samples;
}

} // namespace wabrin
