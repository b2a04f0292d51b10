// The site view's plan image, read straight from a decoded picture file: an uncompressed
// 24-bit picture into a 24-bit image row by row, every other depth into 32-bit pixels.
#pragma once

#include "bitmap/Picture.h"
#include "platform/Result.h"

#include <QImage>
#include <cstdint>
#include <span>

namespace wabrin {

// Reads the picture into an image; a picture that is not valid, or too wide or high for
// the survey positions (at most 65535), is refused with the picture reader's code and text.
Result<QImage> ReadPlanImage(std::span<const std::uint8_t> file);

} // namespace wabrin
