// The site view's plan image, read straight from a decoded picture file: an uncompressed
// 24-bit picture into a 24-bit image row by row, every other depth into 32-bit pixels.
#pragma once

#include "plan/Picture.h"

#include <QImage>
#include <cstdint>
#include <span>

namespace wabrin {

// Reads the picture into image; a picture that is not valid, or too wide or high for the
// survey positions (at most 65535), is refused with its error and leaves image as it was.
bool ReadPlanImage(std::span<const std::uint8_t> file, QImage& image, PictureError& error);

} // namespace wabrin
