// Fuzzes the reader of decoded projection pictures (bitmap files) with any bytes.
#include "bitmap/Picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wabrin::Picture picture;
    wabrin::PictureError error;
    if (wabrin::ReadPicture({data, size}, picture, error)) {
        if (picture.pixels.size() != std::size_t(picture.nWidth) * std::size_t(picture.nHeight))
            std::abort();
    } else if (error.nCode == 0 || error.strText.empty()) {
        std::abort();
    }
    return 0;
}
