/*
 * Converts the 40-byte info header between its struct and little-endian bytes at fixed offsets,
 * and computes padded row sizes. StoreInfoHeader and LoadInfoHeader use the same offsets, so
 * loading a stored header gives back the same fields.
 */
#include "bitmap/BitmapFormat.h"

#include "platform/ByteOrder.h"

namespace wabrin {

void StoreInfoHeader(const BitmapInfoHeader& h, std::uint8_t* p) {
    le::PutU32(p + 0, h.biSize);
    le::PutI32(p + 4, h.biWidth);
    le::PutI32(p + 8, h.biHeight);
    le::PutU16(p + 12, h.biPlanes);
    le::PutU16(p + 14, h.biBitCount);
    le::PutU32(p + 16, h.biCompression);
    le::PutU32(p + 20, h.biSizeImage);
    le::PutI32(p + 24, h.biXPelsPerMeter);
    le::PutI32(p + 28, h.biYPelsPerMeter);
    le::PutU32(p + 32, h.biClrUsed);
    le::PutU32(p + 36, h.biClrImportant);
}

BitmapInfoHeader LoadInfoHeader(const std::uint8_t* p) {
    BitmapInfoHeader h;
    h.biSize = le::U32(p + 0);
    h.biWidth = le::I32(p + 4);
    h.biHeight = le::I32(p + 8);
    h.biPlanes = le::U16(p + 12);
    h.biBitCount = le::U16(p + 14);
    h.biCompression = le::U32(p + 16);
    h.biSizeImage = le::U32(p + 20);
    h.biXPelsPerMeter = le::I32(p + 24);
    h.biYPelsPerMeter = le::I32(p + 28);
    h.biClrUsed = le::U32(p + 32);
    h.biClrImportant = le::U32(p + 36);
    return h;
}

std::int64_t RowBytes(std::int32_t nBitCount, std::int32_t nWidth) {
    // The 64-bit product avoids overflow. Examples: 1 bit by 33 pixels gives (33+31)/32*4 = 8
    // bytes; 24 bits by 3 pixels gives 12.
    return (static_cast<std::int64_t>(nBitCount) * nWidth + 31) / 32 * 4;
}

} // namespace wabrin
