// The bitmap (DIB/BMP) format's constants and its 40-byte info header: what the reader
// and the writer share.
#pragma once

#include <cstdint>

namespace wabrin {

constexpr std::uint32_t kBitmapFileHeaderSize = 14;
constexpr std::uint32_t kBitmapCoreHeaderSize = 12;
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::uint32_t kBitmapV4HeaderSize = 108;
constexpr std::uint32_t kBitmapV5HeaderSize = 124;
constexpr std::uint16_t kBitmapFileType = 0x4D42; // "BM"

// Compression of the pixel bits.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// The file header's fields: type at 0, file size at 2, offset of the pixel bits at 10.
constexpr int kFileSizeOffset = 2;
constexpr int kOffBitsOffset = 10;

struct BitmapInfoHeader {
    std::uint32_t biSize = kBitmapInfoHeaderSize;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // positive: bottom row first
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = kBiRgb;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// Little-endian field by field, 40 bytes.
void StoreInfoHeader(const BitmapInfoHeader& header, std::uint8_t* pOut);
// Reads the 40 bytes at pIn (the caller makes sure they are there); the fields of a
// V4 or V5 header start the same way.
BitmapInfoHeader LoadInfoHeader(const std::uint8_t* pIn);

// Bytes of one row of uncompressed pixels, rounded up to a multiple of 4.
std::int64_t RowBytes(std::int32_t nBitCount, std::int32_t nWidth);

} // namespace wabrin
