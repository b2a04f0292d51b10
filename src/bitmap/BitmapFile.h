// Packed bitmaps (a 40-byte info header, the colour table and the pixel rows in one
// block) and the writer that stores one as a bitmap file behind a 14-byte file header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::uint32_t kBitmapCoreHeaderSize = 12;
constexpr std::uint32_t kBitmapFileHeaderSize = 14;
constexpr std::uint16_t kBitmapFileType = 0x4D42; // "BM"
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;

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

// The packed bitmap block: header, colour table and rows, without gaps.
using PackedBitmap = std::vector<std::uint8_t>;

// Little-endian field by field, 40 bytes.
void StoreInfoHeader(const BitmapInfoHeader& header, std::uint8_t* pOut);
// Reads the 40 bytes at pIn (the caller makes sure they are there).
BitmapInfoHeader LoadInfoHeader(const std::uint8_t* pIn);

// Bytes of the colour table behind a header: biClrUsed entries, else 2, 16 or 256
// for 1, 4 or 8 bits per pixel, none for other bit counts; 4 bytes an entry (3 after
// a 12-byte core header).
std::uint32_t ColourTableBytes(const BitmapInfoHeader& header);

// Bytes of one row of uncompressed pixels, rounded up to a multiple of 4.
std::int64_t RowBytes(std::int32_t nBitCount, std::int32_t nWidth);

// The 24-bit packed bitmap of a top-down picture of 32-bit pixels (0xAARRGGBB, as
// stored in memory on a little-endian machine: blue, green, red, alpha), nStride
// bytes from one row to the next. Nothing for an empty or impossibly large picture.
std::optional<PackedBitmap> MakePackedBitmap(const std::uint8_t* pPixels, int nWidth, int nHeight,
                                             std::ptrdiff_t nStride);

// Status of WriteBitmapFile.
enum : int {
    kWriteOk = 0,         // written; also a header that is not 40 bytes (the file stays empty)
    kWriteLockFailed = 3, // the block does not hold what its header declares
    kWriteFileFailed = 4, // the file could not be created or written
    kWriteNoBlock = 20,   // no block: no file is created
};

// Stores the block behind a 14-byte file header at path, replacing any file there.
// On kWriteFileFailed, *pErrno (when given) holds the system's reason.
int WriteBitmapFile(const PackedBitmap* pPacked, const std::string& path, int* pErrno = nullptr);

} // namespace wabrin
