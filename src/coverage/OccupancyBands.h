// The bands of an occupancy map (the share of readings at or above the threshold): less
// is better, so the scale runs from green (quiet) to red (busy) and is not the power
// bands' black-to-white, where white is the strongest signal.
#pragma once

#include "coverage/Bands.h"

namespace wabrin {

constexpr int kOccupancyBandCount = 5;
// The upper edges of the first four bands, in percent.
inline constexpr double kOccupancyBandEdges[kOccupancyBandCount - 1] = {10, 25, 50, 75};

// Band 0..4 of an occupancy in percent, the exact value against the edges: below 10,
// 10 to below 25, 25 to below 50, 50 to below 75, 75 and up.
int OccupancyBandOf(double percent);
Rgb OccupancyBandRgb(int band);

} // namespace wabrin
