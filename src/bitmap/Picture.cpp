/*
 * Parses a bitmap file's headers into a PictureInfo and decodes its pixels into rows supplied by
 * the caller, top row first. ReadHeaders checks the header size, dimensions, bit count,
 * compression, masks and the colour table's place, and, when asked, that the pixel bits are there
 * within limits. ReadPictureInto relies on those checks: it copies 24-bit rows as they are, or
 * converts palette, bit-field and run-length pixels into 0xFFRRGGBB words through ReadColours,
 * Channel, ReadRow and ReadRunLength. ReadPicture combines both steps into an owned Picture.
 */
#include "bitmap/Picture.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wabrin {

namespace {

// Opaque black: every pixel produced carries alpha 0xFF, and unused palette entries and pixels
// that a run-length code skips get this value.
constexpr std::uint32_t kBlack = 0xFF000000u;

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return kBlack | r << 16 | g << 8 | b;
}

// One colour component of a bit-field mask, scaled to 8 bits.
struct Channel {
    std::uint32_t nMask = 0;
    int nShift = 0;
    int nWidth = 0;

    // nShift is the mask's lowest set bit and nWidth the span from there to its highest, so 0x07E0
    // gives shift 5 and width 6. A zero mask leaves width 0, and the channel reads as 0.
    explicit Channel(std::uint32_t mask) : nMask(mask) {
        if (mask) {
            nShift = std::countr_zero(mask);
            nWidth = std::bit_width(mask >> nShift);
        }
    }
    std::uint32_t operator()(std::uint32_t v) const {
        if (!nWidth)
            return 0;
        const std::uint64_t value = (v & nMask) >> nShift;
        // A wider component keeps its top 8 bits; a 10-bit component, for example, drops its low
        // 2.
        if (nWidth >= 8)
            return static_cast<std::uint32_t>(value >> (nWidth - 8));
        // Narrow components repeat their bits: 5-bit 11100 becomes 11100111.
        std::uint32_t c = static_cast<std::uint32_t>(value) << (8 - nWidth);
        // Each pass doubles the filled width, copying the pattern downward. For example, 3-bit 101
        // becomes 10100000, then 10110100, then 10110110, and the final mask drops the bits
        // shifted past 8.
        for (int bits = nWidth; bits < 8; bits *= 2)
            c |= c >> bits;
        return c & 0xFF;
    }
};

// For 1, 4 and 8 bits the table has 2^bitcount entries, black beyond nColours, so every index a
// pixel can hold has an entry; deeper pictures get one entry that is never indexed. Each entry is
// stored blue, green, red, followed by a fourth byte unless the core header's 3-byte form applies.
std::vector<std::uint32_t> ReadColours(std::span<const std::uint8_t> file,
                                       const PictureInfo& info) {
    const std::size_t entry = info.nHeaderSize == kBitmapCoreHeaderSize ? 3 : 4;
    std::vector<std::uint32_t> colours(std::size_t{1} << (info.nBitCount <= 8 ? info.nBitCount : 0),
                                       kBlack);
    for (std::uint32_t i = 0; i < info.nColours && info.nBitCount <= 8; ++i) {
        const std::uint8_t* p = file.data() + info.nColourTable + entry * i;
        colours[i] = Rgb(p[2], p[1], p[0]);
    }
    return colours;
}

// Palette pixels are packed from the high bits: for 4 bits, x=0 is the top nibble (shift 4) and
// x=1 the low nibble (shift 0). 16- and 32-bit words go through the three channels; 24-bit bytes
// are blue, green, red.
void ReadRow(const std::uint8_t* p, const PictureInfo& info,
             const std::vector<std::uint32_t>& colours, const Channel* channels,
             std::uint32_t* out) {
    const std::int32_t w = info.nWidth;
    switch (info.nBitCount) {
    case 1:
    case 4:
    case 8: {
        const int bpp = info.nBitCount;
        const int perByte = 8 / bpp;
        const std::uint32_t mask = (1u << bpp) - 1;
        for (std::int32_t x = 0; x < w; ++x) {
            const int shift = 8 - bpp * (x % perByte + 1);
            out[x] = colours[p[x / perByte] >> shift & mask];
        }
        break;
    }
    case 16:
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = le::U16(p + 2 * x);
            out[x] = Rgb(channels[0](v), channels[1](v), channels[2](v));
        }
        break;
    case 24:
        for (std::int32_t x = 0; x < w; ++x, p += 3)
            out[x] = Rgb(p[2], p[1], p[0]);
        break;
    case 32:
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = le::U32(p + 4 * x);
            out[x] = Rgb(channels[0](v), channels[1](v), channels[2](v));
        }
        break;
    }
}

// Run-length coded bits, rows from the bottom, into rows of 32-bit pixels already black.
void ReadRunLength(std::span<const std::uint8_t> file, const PictureInfo& info,
                   const std::vector<std::uint32_t>& colours, std::uint8_t* pBits,
                   std::size_t nStride) {
    // Decodes two-byte pairs starting at nOffBits. A count above zero repeats b (for RLE4 its two
    // nibbles alternate, high first). The escapes are 0,0 to end a row, 0,1 to end the picture,
    // 0,2 to move by the next two bytes, and 0,n to copy n literal pixels padded to an even byte
    // count. The loop stops at a truncated pair or when y reaches h.
    const bool bFour = info.nCompression == kBiRle4;
    const std::size_t size = file.size();
    const std::uint8_t* d = file.data();
    const std::int64_t w = info.nWidth;
    const std::int64_t h = info.nHeight;
    std::int64_t x = 0;
    std::int64_t y = 0;
    // Writes beyond the width or height are dropped. Row y counts from the bottom, so it lands at
    // output row h-1-y, which matches the header check that rejects top-down run-length pictures.
    auto set = [&](std::int64_t px, std::uint32_t index) {
        if (px < w && y < h)
            reinterpret_cast<std::uint32_t*>(pBits + static_cast<std::size_t>(h - 1 - y) *
                                                         nStride)[px] = colours[index];
    };
    std::size_t p = info.nOffBits;
    while (p + 1 < size && y < h) {
        const std::uint8_t a = d[p];
        const std::uint8_t b = d[p + 1];
        p += 2;
        if (a > 0) {
            for (int i = 0; i < a; ++i)
                set(x + i, bFour ? (i % 2 ? b & 15 : b >> 4) : b);
            x += a;
        } else if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            break;
        } else if (b == 2) {
            if (p + 1 >= size)
                break;
            x += d[p];
            y += d[p + 1];
            p += 2;
        } else {
            // RLE4 packs two pixels per byte, so b=5 takes 3 bytes, padded to 4 below; RLE8 with
            // b=3 takes 3 bytes, also padded to 4.
            const std::size_t nBytes = bFour ? (b + 1u) / 2 : b;
            for (int i = 0; i < b; ++i) {
                const std::size_t at = p + (bFour ? i / 2 : i);
                // A literal run cut off by the end of the file ends early, but x still advances by
                // b.
                if (at >= size)
                    break;
                set(x + i, bFour ? (i % 2 ? d[at] & 15 : d[at] >> 4) : d[at]);
            }
            x += b;
            p += (nBytes + 1) & ~std::size_t{1};
        }
    }
}

// 18 bytes cover the file header plus the info header's size field. Core headers hold 16-bit width
// and height, so they are never top-down; other headers give a signed height, negative for
// top-down rows. With bPixelBits false, the pixel-count limit is the only check on the pixel bits.
Result<PictureInfo> ReadHeaders(std::span<const std::uint8_t> file, bool bPixelBits) {
    PictureInfo info;
    const std::size_t size = file.size();
    const std::uint8_t* d = file.data();
    if (size < 18)
        return PictureFailure(kPictureTooShort, "The picture file is too short for its headers.");
    info.nOffBits = le::U32(d + kOffBitsOffset);
    info.nHeaderSize = le::U32(d + kBitmapFileHeaderSize);
    const std::uint32_t hs = info.nHeaderSize;
    if (hs != kBitmapCoreHeaderSize && hs != kBitmapInfoHeaderSize && hs != kBitmapV4HeaderSize &&
        hs != kBitmapV5HeaderSize)
        return PictureFailure(kPictureHeaderSize, "The picture's info header has an unknown size.");
    if (size < kBitmapFileHeaderSize + hs)
        return PictureFailure(kPictureTooShort, "The picture file is too short for its headers.");

    std::uint16_t nPlanes;
    std::int64_t nHeight;
    std::uint32_t nColoursUsed = 0;
    const std::uint8_t* pInfo = d + kBitmapFileHeaderSize;
    if (hs == kBitmapCoreHeaderSize) {
        info.nWidth = le::U16(pInfo + 4);
        nHeight = le::U16(pInfo + 6);
        nPlanes = le::U16(pInfo + 8);
        info.nBitCount = le::U16(pInfo + 10);
    } else {
        const BitmapInfoHeader header = LoadInfoHeader(pInfo);
        info.nWidth = header.biWidth;
        nHeight = header.biHeight;
        nPlanes = header.biPlanes;
        info.nBitCount = header.biBitCount;
        info.nCompression = header.biCompression;
        nColoursUsed = header.biClrUsed;
    }
    info.bTopDown = nHeight < 0;
    // The height was widened to 64 bits before negating, so the most negative 32-bit value cannot
    // overflow; it then fails the INT32_MAX check.
    nHeight = nHeight < 0 ? -nHeight : nHeight;
    if (info.nWidth <= 0 || nHeight <= 0 || nHeight > INT32_MAX)
        return PictureFailure(kPictureDimensions, "The picture has no width or no height.");
    info.nHeight = static_cast<std::int32_t>(nHeight);
    if (nPlanes != 1)
        return PictureFailure(kPicturePlanes, "The picture has more than one colour plane.");

    const std::uint16_t bpp = info.nBitCount;
    const bool bCoreDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
    // 16 and 32 bits need a header with a compression field; core headers allow only 1, 4, 8 and
    // 24.
    if (!(bCoreDepth || (hs != kBitmapCoreHeaderSize && (bpp == 16 || bpp == 32))))
        return PictureFailure(kPictureBitCount, "The picture's bits per pixel are not supported.");
    const std::uint32_t c = info.nCompression;
    const bool bCompressionFits = c == kBiRgb || (c == kBiRle8 && bpp == 8) ||
                                  (c == kBiRle4 && bpp == 4) ||
                                  (c == kBiBitfields && (bpp == 16 || bpp == 32));
    if (!bCompressionFits)
        return PictureFailure(kPictureCompression,
                              "The picture's compression is not supported for its bits per pixel.");
    const bool bRunLength = c == kBiRle8 || c == kBiRle4;
    if (bRunLength && info.bTopDown)
        return PictureFailure(kPictureCompression,
                              "A run-length coded picture cannot be top-down.");

    std::uint64_t nTableAt = kBitmapFileHeaderSize + std::uint64_t{hs};
    if (c == kBiBitfields) {
        // Behind a 40-byte header the masks precede the colour table; V4 and V5 headers
        // hold them at the same place as fields of their own.
        const std::uint64_t nMasksAt = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
        // Example: behind a 40-byte header the masks sit at bytes 54 to 65 and the table starts at
        // 66; after a V4 header the table stays at 14+108 = 122.
        if (hs == kBitmapInfoHeaderSize)
            nTableAt += 12;
        if (size < nMasksAt + 12)
            return PictureFailure(kPictureTooShort,
                                  "The picture file is too short for its headers.");
        for (int i = 0; i < 3; ++i)
            info.masks[i] = le::U32(d + nMasksAt + 4 * i);
    } else if (bpp == 16) {
        // Without bit-field masks, 16 bits are read as 5-5-5 and 32 bits as 8-8-8, with the top
        // bits unused.
        info.masks[0] = 0x7C00;
        info.masks[1] = 0x03E0;
        info.masks[2] = 0x001F;
    } else if (bpp == 32) {
        info.masks[0] = 0x00FF0000;
        info.masks[1] = 0x0000FF00;
        info.masks[2] = 0x000000FF;
    }
    if (bpp <= 8) {
        const std::uint32_t nFull = 1u << bpp;
        // biClrUsed counts only when it is nonzero and below the full 2^bpp; 8 bits with biClrUsed
        // 300 still uses 256.
        info.nColours = nColoursUsed && nColoursUsed < nFull ? nColoursUsed : nFull;
        const std::uint64_t nEntry = hs == kBitmapCoreHeaderSize ? 3 : 4;
        if (nTableAt + nEntry * info.nColours > size)
            return PictureFailure(kPictureColourTable, "The picture's colour table is incomplete.");
    }
    info.nColourTable = static_cast<std::uint32_t>(nTableAt);

    // Both factors are below 2^31, so the product fits in 64 bits.
    const std::uint64_t nPixels = std::uint64_t(info.nWidth) * std::uint64_t(info.nHeight);
    if (!bPixelBits) {
        if (nPixels > kMaxPicturePixels)
            return PictureFailure(kPictureTooLarge, "The picture is too large.");
        return info;
    }
    if (info.nOffBits > size)
        return PictureFailure(kPicturePixelBits, "The picture's pixel bits lie beyond its end.");
    const std::uint64_t nBitsBytes = size - info.nOffBits;
    // A run-length picture must also stay within 1024 pixels per coded byte, with a floor of 2^20.
    // For example, 100 coded bytes allow 1,048,576 pixels and 4096 bytes allow 4,194,304.
    if (nPixels > kMaxPicturePixels ||
        (bRunLength && nPixels > std::max<std::uint64_t>(1u << 20, 1024 * nBitsBytes)))
        return PictureFailure(kPictureTooLarge, "The picture is too large.");
    if (!bRunLength) {
        // Uncompressed rows are padded to 4 bytes, and stride times height must fit after
        // nOffBits, because ReadPictureInto reads rows directly at those offsets.
        const std::uint64_t nStride = (std::uint64_t(info.nWidth) * bpp + 31) / 32 * 4;
        if (nStride * std::uint64_t(info.nHeight) > nBitsBytes)
            return PictureFailure(kPicturePixelBits, "The picture's pixel bits are incomplete.");
    }
    return info;
}

} // namespace

// Example: code 7 gives "Error: 7: The picture is too large."
std::string PictureFaultText(const Failure& failure) {
    return "Error: " + std::to_string(failure.code) + ": " + failure.reason;
}

Failure PictureFailure(PictureFault fault, const char* pText) {
    // The failure is a read refusal with an empty path, and its code is the fault number.
    Failure failure = Refusal("read", "", pText);
    failure.code = fault;
    return failure;
}

Result<PictureInfo> ReadPictureInfo(std::span<const std::uint8_t> file) {
    return ReadHeaders(file, true);
}

Result<PictureInfo> ReadPictureHeaders(std::span<const std::uint8_t> head) {
    return ReadHeaders(head, false);
}

// For info that ReadHeaders accepted, 24 bits always come with kBiRgb, since no other compression
// passes its check for that depth.
PixelLayout NativeLayout(const PictureInfo& info) {
    return info.nBitCount == 24 && info.nCompression == kBiRgb ? PixelLayout::Bgr24
                                                               : PixelLayout::Xrgb32;
}

void ReadPictureInto(std::span<const std::uint8_t> file, const PictureInfo& info,
                     PixelLayout layout, std::uint8_t* pBits, std::size_t nStride) {
    // Assumes info came from ReadPictureInfo on this same file, so the row offsets fit within it.
    // source(y) maps output row y to a stored row: the same index for top-down files, h-1-y for
    // bottom-up files.
    const std::size_t w = static_cast<std::size_t>(info.nWidth);
    const std::size_t h = static_cast<std::size_t>(info.nHeight);
    const std::size_t stride = (w * info.nBitCount + 31) / 32 * 4;
    auto source = [&](std::size_t y) {
        return file.data() + info.nOffBits + (info.bTopDown ? y : h - 1 - y) * stride;
    };
    if (layout == PixelLayout::Bgr24) {
        for (std::size_t y = 0; y < h; ++y)
            std::memcpy(pBits + y * nStride, source(y), 3 * w);
        return;
    }
    const std::vector<std::uint32_t> colours = ReadColours(file, info);
    if (info.nCompression == kBiRle8 || info.nCompression == kBiRle4) {
        // Run-length codes may skip pixels, so every row is filled with black before decoding.
        for (std::size_t y = 0; y < h; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(pBits + y * nStride), w, kBlack);
        ReadRunLength(file, info, colours, pBits, nStride);
        return;
    }
    const Channel channels[3] = {Channel(info.masks[0]), Channel(info.masks[1]),
                                 Channel(info.masks[2])};
    for (std::size_t y = 0; y < h; ++y)
        ReadRow(source(y), info, colours, channels,
                reinterpret_cast<std::uint32_t*>(pBits + y * nStride));
}

// Rows are packed nWidth*4 bytes apart, which matches the top-row-first pixels vector with no
// gaps.
Result<Picture> ReadPicture(std::span<const std::uint8_t> file) {
    Result<PictureInfo> headers = ReadPictureInfo(file);
    if (!headers)
        return headers.error();
    const PictureInfo& info = headers.value();
    Picture result;
    result.nWidth = info.nWidth;
    result.nHeight = info.nHeight;
    result.pixels.resize(static_cast<std::size_t>(info.nWidth) *
                         static_cast<std::size_t>(info.nHeight));
    ReadPictureInto(file, info, PixelLayout::Xrgb32,
                    reinterpret_cast<std::uint8_t*>(result.pixels.data()),
                    static_cast<std::size_t>(info.nWidth) * 4);
    return result;
}

} // namespace wabrin
