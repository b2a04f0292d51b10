// Packed bitmaps (a 40-byte info header, the colour table and the pixel rows in one
// block) and the writer that stores one as a bitmap file behind a 14-byte file header.
#pragma once

#include "bitmap/BitmapFormat.h"
#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

// The packed bitmap block: header, colour table and rows, without gaps.
using PackedBitmap = std::vector<std::uint8_t>;

// Bytes of the colour table behind a header: biClrUsed entries, else 2, 16 or 256
// for 1, 4 or 8 bits per pixel, none for other bit counts; 4 bytes an entry (3 after
// a 12-byte core header).
std::uint32_t ColourTableBytes(const BitmapInfoHeader& header);

// The 24-bit packed bitmap of a top-down picture of 32-bit pixels (0xAARRGGBB, as
// stored in memory on a little-endian machine: blue, green, red, alpha), nStride
// bytes from one row to the next. Nothing for an empty or impossibly large picture.
std::optional<PackedBitmap> MakePackedBitmap(const std::uint8_t* pPixels, int nWidth, int nHeight,
                                             std::ptrdiff_t nStride,
                                             std::int32_t nPelsPerMeter = 0);
// The same from 0xAARRGGBB words, top row first, nWidth to a row.
std::optional<PackedBitmap> MakePackedBitmap(const std::uint32_t* pPixels, int nWidth, int nHeight,
                                             std::int32_t nPelsPerMeter = 0);

// The code of a Failure of WriteBitmapFile.
enum : int {
    kWriteLockFailed = 3, // the block does not hold what its header declares
    kWriteFileFailed = 4, // the file could not be created or written (sysErr says why)
    kWriteNoBlock = 20,   // no block: no file is created
};

// Stores the block behind a 14-byte file header at path, replacing any file there. A
// header that is not 40 bytes leaves the file empty and is no failure.
Status WriteBitmapFile(const PackedBitmap* pPacked, const std::string& path);

// The bytes WriteBitmapFile stores for the block; empty where it would write no bytes.
std::vector<std::uint8_t> BitmapFileBytes(const PackedBitmap& packed);

// An uncompressed 24-bit bottom-up bitmap file at 72 dots per inch of 0xAARRGGBB
// pixels, top row first; empty for an empty or impossibly large picture.
std::vector<std::uint8_t> MakeBitmap24(std::int32_t nWidth, std::int32_t nHeight,
                                       const std::uint32_t* pPixels);

} // namespace wabrin
