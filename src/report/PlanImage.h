// A plan's image, read straight from its decoded picture file: the one reader of plans
// for the site view, the report and wabrin-tool map. An uncompressed 24-bit picture
// becomes a 24-bit image over the file's own bytes (its rows put top first where they
// lie), every other depth is read into 32-bit pixels. The image is made at the picture's
// size: only the collector's own plan limits apply, never an image reader's.
#pragma once

#include "bitmap/Picture.h"
#include "platform/Result.h"

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace wabrin {

// Reads the picture into an image; a picture that is not valid, or that CheckPlanSize
// refuses, is refused with the picture reader's code and text and leaves file as it was. An
// uncompressed 24-bit picture is taken without a copy: file is moved into the image, which keeps
// the bytes (rows top first) for as long as it lives; other pictures leave file as it was.
Result<QImage> ReadPlanImage(std::vector<std::uint8_t>& file);

// The plan image of the projection file at path, decoded in memory without work files
// (for pictures of a plan: the report, wabrin-tool map). The projection's own failures
// carry no code; the picture's carry the reader's.
Result<QImage> ReadPlan(const std::string& path);

} // namespace wabrin
