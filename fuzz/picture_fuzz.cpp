// Fuzzes the reader of decoded projection pictures (bitmap files) with any bytes.
#include "bitmap/Picture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wabrin::Result<wabrin::Picture> read = wabrin::ReadPicture({data, size});
    if (read) {
        const wabrin::Picture& picture = read.value();
        if (picture.pixels.size() != std::size_t(picture.nWidth) * std::size_t(picture.nHeight))
            std::abort();
    } else if (read.error().code == 0 || read.error().reason.empty()) {
        std::abort();
    }
    return 0;
}
