// The site view's plan image, read straight from a decoded picture file: an uncompressed
// 24-bit picture becomes a 24-bit image over the file's own bytes (its rows put top first
// where they lie), every other depth is read into 32-bit pixels.
#pragma once

#include "bitmap/Picture.h"
#include "platform/Result.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace wabrin {

// Reads the picture into an image; a picture that is not valid, or too wide or high for
// the survey positions (at most 65535), is refused with the picture reader's code and text
// and leaves file as it was. An uncompressed 24-bit picture is taken without a copy: file
// is moved into the image, which keeps the bytes (rows top first) for as long as it lives;
// other pictures leave file as it was.
Result<QImage> ReadPlanImage(std::vector<std::uint8_t>& file);

} // namespace wabrin
