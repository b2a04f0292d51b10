#include "snapshot/BitmapFile.h"

#include <cerrno>
#include <cstdio>
#include <limits>

namespace wabrin {
namespace {

void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The largest block we make or write: the file sizes are 32-bit.
constexpr std::int64_t kMaxBlock = std::numeric_limits<std::int32_t>::max();

} // namespace

void StoreInfoHeader(const BitmapInfoHeader& h, std::uint8_t* p) {
    Put32(p + 0, h.biSize);
    Put32(p + 4, static_cast<std::uint32_t>(h.biWidth));
    Put32(p + 8, static_cast<std::uint32_t>(h.biHeight));
    Put16(p + 12, h.biPlanes);
    Put16(p + 14, h.biBitCount);
    Put32(p + 16, h.biCompression);
    Put32(p + 20, h.biSizeImage);
    Put32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    Put32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    Put32(p + 32, h.biClrUsed);
    Put32(p + 36, h.biClrImportant);
}

BitmapInfoHeader LoadInfoHeader(const std::uint8_t* p) {
    BitmapInfoHeader h;
    h.biSize = Get32(p + 0);
    h.biWidth = static_cast<std::int32_t>(Get32(p + 4));
    h.biHeight = static_cast<std::int32_t>(Get32(p + 8));
    h.biPlanes = Get16(p + 12);
    h.biBitCount = Get16(p + 14);
    h.biCompression = Get32(p + 16);
    h.biSizeImage = Get32(p + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(Get32(p + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(Get32(p + 28));
    h.biClrUsed = Get32(p + 32);
    h.biClrImportant = Get32(p + 36);
    return h;
}

std::uint32_t ColourTableBytes(const BitmapInfoHeader& h) {
    std::uint64_t nEntries = h.biClrUsed;
    if (nEntries == 0) {
        switch (h.biBitCount) {
        case 1:
            nEntries = 2;
            break;
        case 4:
            nEntries = 16;
            break;
        case 8:
            nEntries = 256;
            break;
        default:
            nEntries = 0;
            break;
        }
    }
    const std::uint64_t nBytes = nEntries * (h.biSize == kBitmapCoreHeaderSize ? 3 : 4);
    // An absurd biClrUsed is capped; the writer then finds the block too short.
    return nBytes > static_cast<std::uint64_t>(kMaxBlock) ? static_cast<std::uint32_t>(kMaxBlock)
                                                          : static_cast<std::uint32_t>(nBytes);
}

std::int64_t RowBytes(std::int32_t nBitCount, std::int32_t nWidth) {
    return (static_cast<std::int64_t>(nBitCount) * nWidth + 31) / 32 * 4;
}

std::optional<PackedBitmap> MakePackedBitmap(const std::uint8_t* pPixels, int nWidth, int nHeight,
                                             std::ptrdiff_t nStride) {
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0)
        return std::nullopt;
    const std::int64_t nRow = RowBytes(24, nWidth);
    const std::int64_t nImage = nRow * nHeight;
    if (nImage > kMaxBlock - kBitmapInfoHeaderSize - kBitmapFileHeaderSize)
        return std::nullopt;

    BitmapInfoHeader header;
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biSizeImage = static_cast<std::uint32_t>(nImage);
    PackedBitmap packed(kBitmapInfoHeaderSize + static_cast<std::size_t>(nImage), 0);
    StoreInfoHeader(header, packed.data());

    // Bottom row first; each pixel blue, green, red; the padding stays zero.
    std::uint8_t* pRows = packed.data() + kBitmapInfoHeaderSize;
    for (int y = 0; y < nHeight; ++y) {
        const std::uint8_t* pSrc = pPixels + static_cast<std::ptrdiff_t>(nHeight - 1 - y) * nStride;
        std::uint8_t* pDst = pRows + static_cast<std::ptrdiff_t>(y) * nRow;
        for (int x = 0; x < nWidth; ++x) {
            pDst[0] = pSrc[0];
            pDst[1] = pSrc[1];
            pDst[2] = pSrc[2];
            pDst += 3;
            pSrc += 4;
        }
    }
    return packed;
}

int WriteBitmapFile(const PackedBitmap* pPacked, const std::string& path, int* pErrno) {
    if (pPacked == nullptr)
        return kWriteNoBlock;
    std::FILE* pFile = std::fopen(path.c_str(), "wb"); // an existing file is replaced
    if (pFile == nullptr) {
        if (pErrno)
            *pErrno = errno;
        return kWriteFileFailed;
    }

    const PackedBitmap& block = *pPacked;
    if (block.size() < 4) {
        std::fclose(pFile);
        return kWriteLockFailed;
    }
    if (Get32(block.data()) != kBitmapInfoHeaderSize) {
        std::fclose(pFile); // only 40-byte headers are written; the file stays empty
        return kWriteOk;
    }
    if (block.size() < kBitmapInfoHeaderSize) {
        std::fclose(pFile);
        return kWriteLockFailed;
    }

    BitmapInfoHeader header = LoadInfoHeader(block.data());
    const std::int64_t nTable = ColourTableBytes(header);
    std::int64_t nImage = header.biSizeImage;
    if (header.biCompression != kBiRle8 && header.biCompression != kBiRle4)
        nImage = RowBytes(header.biBitCount, header.biWidth) * header.biHeight;
    const std::int64_t nBody = kBitmapInfoHeaderSize + nTable + nImage;
    // Never read past the block: one that is shorter than its header says is unusable.
    if (nImage < 0 || nBody > kMaxBlock - kBitmapFileHeaderSize ||
        static_cast<std::int64_t>(block.size()) < nBody) {
        std::fclose(pFile);
        return kWriteLockFailed;
    }
    header.biSizeImage = static_cast<std::uint32_t>(nImage);

    std::uint8_t fileHeader[kBitmapFileHeaderSize];
    Put16(fileHeader + 0, kBitmapFileType);
    Put32(fileHeader + 2, static_cast<std::uint32_t>(kBitmapFileHeaderSize + nBody));
    Put16(fileHeader + 6, 0);
    Put16(fileHeader + 8, 0);
    Put32(fileHeader + 10,
          static_cast<std::uint32_t>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + nTable));
    std::uint8_t infoHeader[kBitmapInfoHeaderSize];
    StoreInfoHeader(header, infoHeader);

    const std::size_t nRest = static_cast<std::size_t>(nBody) - kBitmapInfoHeaderSize;
    errno = 0;
    bool bWritten =
        std::fwrite(fileHeader, 1, sizeof fileHeader, pFile) == sizeof fileHeader &&
        std::fwrite(infoHeader, 1, sizeof infoHeader, pFile) == sizeof infoHeader &&
        (nRest == 0 || std::fwrite(block.data() + kBitmapInfoHeaderSize, 1, nRest, pFile) == nRest);
    // A short file is reported, not passed off as written.
    const int nWriteErrno = errno;
    if (std::fclose(pFile) != 0)
        bWritten = false;
    if (!bWritten && pErrno)
        *pErrno = nWriteErrno != 0 ? nWriteErrno : (errno != 0 ? errno : EIO);
    return bWritten ? kWriteOk : kWriteFileFailed;
}

} // namespace wabrin
