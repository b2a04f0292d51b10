/*
 * Sorts an occupancy percentage into one of five bands by counting the edges it reaches, and gives
 * each band its colour.
 */
#include "coverage/OccupancyBands.h"

#include <algorithm>

namespace wabrin {

int OccupancyBandOf(double percent) {
    int band = 0;
    // Each edge at or below percent adds one: 30 reaches 10 and 25, so it is band 2; a NaN reaches
    // none and is band 0.
    for (double edge : kOccupancyBandEdges)
        band += percent >= edge;
    return band;
}

Rgb OccupancyBandRgb(int band) {
    // ColorBrewer's RdYlGn, five classes, green for the quietest.
    constexpr Rgb kColours[kOccupancyBandCount] = {{0x1a, 0x96, 0x41},
                                                   {0xa6, 0xd9, 0x6a},
                                                   {0xfe, 0xe0, 0x8b},
                                                   {0xfd, 0xae, 0x61},
                                                   {0xd7, 0x19, 0x1c}};
    return kColours[std::clamp(band, 0, kOccupancyBandCount - 1)];
}

} // namespace wabrin
