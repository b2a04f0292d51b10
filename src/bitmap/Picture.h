// Our reader of the decoded projection picture, a bitmap file: the file header (of which
// only the offset of the pixel bits counts), the info header (12-byte core, 40-byte, V4
// or V5) with its colour table, and the pixel bits in 1, 4, 8, 16, 24 or 32 bits per pixel,
// uncompressed, run-length coded (8 and 4 bits) or with bit-field masks, bottom-up or
// top-down. The result is 32-bit pixels, or a 24-bit picture's own rows, written straight
// into the site view's plan image.
#pragma once

#include "bitmap/BitmapFormat.h"
#include "platform/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wabrin {

struct Picture {
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB (alpha always 0xFF), top row first
};

struct PictureInfo {
    std::uint32_t nOffBits = 0;
    std::uint32_t nHeaderSize = 0;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0; // always positive; bTopDown tells the row order
    bool bTopDown = false;
    std::uint16_t nBitCount = 0;
    std::uint32_t nCompression = 0;
    std::uint32_t nColours = 0;     // entries of the colour table in use
    std::uint32_t nColourTable = 0; // file offset of the colour table
    std::uint32_t masks[3] = {};    // red, green, blue for 16 and 32 bits per pixel
};

// Why a picture could not be taken: a Failure whose code is one of these and whose
// reason is a sentence; the window shows "Error: %d: %s" with the two.
enum PictureFault {
    kPictureTooShort = 1,
    kPictureHeaderSize = 2,
    kPictureDimensions = 3,
    kPicturePlanes = 4,
    kPictureBitCount = 5,
    kPictureCompression = 6,
    kPictureTooLarge = 7,
    kPictureColourTable = 8,
    kPicturePixelBits = 9,
    kPictureTooWide = 10, // wider or higher than a survey position can reach
};

// A picture fault: its number and its sentence, shown as "Error: %d: %s".
Failure PictureFailure(PictureFault fault, const char* pText);
// "Error: %d: %s" with a picture fault's number and sentence: how the collector and the
// tool show it.
std::string PictureFaultText(const Failure& failure);

// The most pixels a picture may have (512 MiB of 32-bit pixels). Run-length coded
// pictures are held to 1024 pixels per byte of coded bits as well (at least 2^20), so a
// few hostile bytes cannot claim gigabytes.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 27;

// Reads and checks the headers and the colour table's place, and that the pixel bits are
// all there.
Result<PictureInfo> ReadPictureInfo(std::span<const std::uint8_t> file);
// The same for the first bytes of a picture file: the pixel bits are not looked at.
Result<PictureInfo> ReadPictureHeaders(std::span<const std::uint8_t> head);
// How ReadPictureInto lays out each pixel.
enum class PixelLayout {
    Xrgb32, // one 32-bit word 0xFFRRGGBB
    Bgr24,  // three bytes blue, green, red: an uncompressed 24-bit picture's own order
};

// Bgr24 for an uncompressed 24-bit picture, whose rows then copy as they are; else Xrgb32.
PixelLayout NativeLayout(const PictureInfo& info);

// Writes every pixel of a picture that ReadPictureInfo accepted into info, top row first,
// rows nStride bytes apart from pBits (32-bit aligned for Xrgb32). Bgr24 is for the
// pictures NativeLayout gives it to. Pixels a run-length code skips are black.
void ReadPictureInto(std::span<const std::uint8_t> file, const PictureInfo& info,
                     PixelLayout layout, std::uint8_t* pBits, std::size_t nStride);

// Reads the whole picture.
Result<Picture> ReadPicture(std::span<const std::uint8_t> file);

} // namespace wabrin
