// Walks over a simulated site for measuring maps: where a surveyor stands (a jittered grid
// of a given density, seeded) and the peak a sweep of the simulated board reads there,
// without the board's protocol in between.
#pragma once

#include "coverage/Grid.h"
#include "sim/SiteField.h"

#include <cstdint>
#include <vector>

namespace wabrin {

// A rectangle of the plan in metres.
struct WalkArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One point per m2PerPoint square metres: a grid of square cells of that area over the
// rectangle (the cells' count rounded), each point uniformly within the middle half of
// its cell, so the walk is regular on the whole but no two walks stand on one lattice.
// Positions in metres.
std::vector<std::pair<double, double>> JitteredWalk(const WalkArea& area, double m2PerPoint,
                                                    std::uint64_t seed);

// The peak of one sweep at (x, y) metres: the strongest of `records` readings of each
// swept channel (frequencies, 50 kHz units), in the board's 1/16 dBm steps.
double SweepPeak(const CSiteField& field, double x, double y,
                 const std::vector<std::uint32_t>& swept, int records, CSimRandom& random);

// The walk's samples at plan pixels (positions rounded), each read by SweepPeak.
std::vector<GridSample> WalkSamples(const CSiteField& field,
                                    const std::vector<std::pair<double, double>>& walk,
                                    const std::vector<std::uint32_t>& swept, int records,
                                    std::uint64_t seed);

} // namespace wabrin
