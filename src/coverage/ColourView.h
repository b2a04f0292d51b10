// Colours the part of a coverage grid that a view shows, at the view's zoom, into an
// ARGB pixel buffer: what the tool writes and what the collector's coverage layer draws.
#pragma once

#include "coverage/ColourScale.h"
#include "coverage/Grid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wabrin {

// Pixel (px, py) of the view shows plan point (left + px * planPerPixel, top + py *
// planPerPixelY); planPerPixelY 0 is planPerPixel (square pixels). The site view stretches
// a square part of the plan over its client area, so its two steps differ.
struct ViewWindow {
    double left = 0;
    double top = 0;
    double planPerPixel = 1;
    int width = 0;
    int height = 0;
    double planPerPixelY = 0;
};

// values: columns x rows node values (NaN for none), as CCoverageGrid::Values(). A pixel
// between four nodes with values blends them bilinearly; otherwise it takes its nearest
// node, transparent when that has no value or lies off the grid. stride in pixels.
void ColourView(const std::vector<double>& values, const GridSize& size, const CColourScale& scale,
                const ViewWindow& view, std::uint32_t* pixels, std::size_t stride);

} // namespace wabrin
