// A projection made from a floor plan (see PlanSource.h): the plan's picture as a 24-bit
// bitmap, coded as the collector decodes it, in a projection file. The caller writes the
// bytes where they belong.
#pragma once

#include "planimport/PlanSource.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wabrin {

struct MadeProjection {
    std::vector<std::uint8_t> file; // the projection file
    int nWidth = 0;
    int nHeight = 0;
    std::size_t nBitmapBytes = 0; // the picture before coding
    std::size_t nStreamBytes = 0; // the coded stream
    PlanKind kind = PlanKind::Picture;
    int nPage = 1;
    int nPages = 1;
    double dpi = 0; // the resolution a vector plan was drawn at; 0 for a picture
};

Result<MadeProjection> MakePlanProjection(const std::string& planPath, const PlanChoice& choice,
                                          const std::array<double, 6>& reference = {});

// Where the collector puts the projection of a plan: beside it, with the extension .qpf
// in place of the plan's ("floor 2.pdf" -> "floor 2.qpf").
std::string ProjectionPathFor(const std::string& planPath);

} // namespace wabrin
