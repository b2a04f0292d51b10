/*
 * Builds 24-bit packed bitmaps from top-down 32-bit pixels and turns a packed block into the bytes
 * of a bitmap file, either in memory or through a file replacement. Pack lays the rows out
 * bottom-up behind a fresh info header. FrameBlock then checks that a block holds what its header
 * declares and prepares the 14-byte file header and a corrected info header. WriteBitmapFile and
 * BitmapFileBytes both emit those two headers ahead of the block's remaining bytes, so they
 * produce the same bytes.
 */
#include "bitmap/BitmapFile.h"

#include "platform/ByteOrder.h"
#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <limits>

namespace wabrin {
namespace {

// The largest block we make or write: the file sizes are 32-bit.
constexpr std::int64_t kMaxBlock = std::numeric_limits<std::int32_t>::max();

// The headers a block is written behind. False for a block shorter than its header
// declares; true with nBody 0 for a header that is not 40 bytes (nothing is written).
struct FileFrame {
    std::uint8_t fileHeader[kBitmapFileHeaderSize] = {};
    std::uint8_t infoHeader[kBitmapInfoHeaderSize] = {};
    std::size_t nBody = 0; // the info header and what follows it in the block
};

// Reads only the first 4 bytes before it knows the header size, so a block under 4 bytes fails,
// and a header size other than 40 returns true with nBody 0. For RLE8 and RLE4 the image size
// comes from biSizeImage. Otherwise it is recomputed from bit count, width and height, so a
// negative height gives a negative size and fails. Example: a 3x2 24-bit block has 12-byte rows,
// nImage 24, nBody 64, a file size of 78 and a pixel offset of 54.
bool FrameBlock(const PackedBitmap& block, FileFrame& frame) {
    if (block.size() < 4)
        return false;
    if (le::U32(block.data()) != kBitmapInfoHeaderSize)
        return true; // only 40-byte headers are written
    if (block.size() < kBitmapInfoHeaderSize)
        return false;

    BitmapInfoHeader header = LoadInfoHeader(block.data());
    const std::int64_t nTable = ColourTableBytes(header);
    std::int64_t nImage = header.biSizeImage;
    if (header.biCompression != kBiRle8 && header.biCompression != kBiRle4)
        nImage = RowBytes(header.biBitCount, header.biWidth) * header.biHeight;
    const std::int64_t nBody = kBitmapInfoHeaderSize + nTable + nImage;
    // Never read past the block: one that is shorter than its header says is unusable.
    if (nImage < 0 || nBody > kMaxBlock - kBitmapFileHeaderSize ||
        static_cast<std::int64_t>(block.size()) < nBody)
        return false;
    // The file carries the computed image size, not whatever the block's own header held.
    header.biSizeImage = static_cast<std::uint32_t>(nImage);

    std::uint8_t* f = frame.fileHeader;
    le::PutU16(f + 0, kBitmapFileType);
    // The file size is 14 plus nBody, which the kMaxBlock check above keeps within 32 bits.
    le::PutU32(f + kFileSizeOffset, static_cast<std::uint32_t>(kBitmapFileHeaderSize + nBody));
    // The two reserved words are written as zero.
    le::PutU16(f + 6, 0);
    le::PutU16(f + 8, 0);
    // The pixel bits start after both headers and the colour table, taking the table to follow the
    // 40-byte header directly in the block.
    le::PutU32(f + kOffBitsOffset,
               static_cast<std::uint32_t>(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + nTable));
    StoreInfoHeader(header, frame.infoHeader);
    frame.nBody = static_cast<std::size_t>(nBody);
    return true;
}

// Returns a copy of the failure with its code replaced by one of the kWrite values.
Failure Coded(Failure failure, int nCode) {
    failure.code = nCode;
    return failure;
}

// Bottom row first; each pixel blue, green, red; the padding stays zero.
template <class PixelRow>
std::optional<PackedBitmap> Pack(int nWidth, int nHeight, std::int32_t nPelsPerMeter,
                                 PixelRow rowAt) {
    // rowAt(sourceRow, destination) fills one destination row of nWidth three-byte pixels. The
    // buffer starts zeroed, so row padding stays zero. A width or height of zero or less gives
    // nothing.
    if (nWidth <= 0 || nHeight <= 0)
        return std::nullopt;
    const std::int64_t nRow = RowBytes(24, nWidth);
    const std::int64_t nImage = nRow * nHeight;
    // The limit leaves room for both headers, so FrameBlock later accepts the block under its own
    // size check.
    if (nImage > kMaxBlock - kBitmapInfoHeaderSize - kBitmapFileHeaderSize)
        return std::nullopt;

    BitmapInfoHeader header;
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biSizeImage = static_cast<std::uint32_t>(nImage);
    header.biXPelsPerMeter = header.biYPelsPerMeter = nPelsPerMeter;
    PackedBitmap packed(kBitmapInfoHeaderSize + static_cast<std::size_t>(nImage), 0);
    StoreInfoHeader(header, packed.data());
    std::uint8_t* pRows = packed.data() + kBitmapInfoHeaderSize;
    // Destination row y counts from the bottom and takes source row nHeight-1-y: with 2 rows,
    // source row 0 (the top) lands second.
    for (int y = 0; y < nHeight; ++y)
        rowAt(nHeight - 1 - y, pRows + static_cast<std::ptrdiff_t>(y) * nRow);
    return packed;
}

} // namespace

// Example: an 8-bit header with biClrUsed 0 gives 256 entries of 4 bytes, 1024 bytes. The 64-bit
// product keeps a huge biClrUsed from wrapping before the cap.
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

std::optional<PackedBitmap> MakePackedBitmap(const std::uint8_t* pPixels, int nWidth, int nHeight,
                                             std::ptrdiff_t nStride, std::int32_t nPelsPerMeter) {
    if (pPixels == nullptr)
        return std::nullopt;
    // Source pixels are 4 bytes apart, and only the first three (blue, green, red) are copied, so
    // alpha is dropped. Source row y starts y*nStride bytes in.
    return Pack(nWidth, nHeight, nPelsPerMeter, [&](int y, std::uint8_t* pDst) {
        const std::uint8_t* pSrc = pPixels + static_cast<std::ptrdiff_t>(y) * nStride;
        for (int x = 0; x < nWidth; ++x) {
            pDst[0] = pSrc[0];
            pDst[1] = pSrc[1];
            pDst[2] = pSrc[2];
            pDst += 3;
            pSrc += 4;
        }
    });
}

std::optional<PackedBitmap> MakePackedBitmap(const std::uint32_t* pPixels, int nWidth, int nHeight,
                                             std::int32_t nPelsPerMeter) {
    if (pPixels == nullptr)
        return std::nullopt;
    // The low byte of each word is blue, the next green, the next red; shifts pick them out
    // independently of the machine's byte order.
    return Pack(nWidth, nHeight, nPelsPerMeter, [&](int y, std::uint8_t* pDst) {
        const std::uint32_t* pSrc = pPixels + static_cast<std::ptrdiff_t>(y) * nWidth;
        for (int x = 0; x < nWidth; ++x, pDst += 3) {
            pDst[0] = static_cast<std::uint8_t>(pSrc[x]);
            pDst[1] = static_cast<std::uint8_t>(pSrc[x] >> 8);
            pDst[2] = static_cast<std::uint8_t>(pSrc[x] >> 16);
        }
    });
}

// The replacement is begun before the block is checked. A short block or a header size other than
// 40 therefore still leaves an empty file committed at path; only a null block creates nothing.
Status WriteBitmapFile(const PackedBitmap* pPacked, const std::string& path) {
    if (pPacked == nullptr)
        return Coded(Refusal("write", path, "there is no picture"), kWriteNoBlock);
    // An existing file is replaced, never written through a link at its name.
    CFileReplacement file(path);
    if (Status begun = file.Begin(); !begun) {
        Failure failure = begun.error();
        failure.action = "write"; // the snapshot's own word for a file it could not make
        return Coded(failure, kWriteFileFailed);
    }
    const PackedBitmap& block = *pPacked;
    FileFrame frame;
    const bool bFramed = FrameBlock(block, frame);
    if (!bFramed) {
        if (Status empty = file.Commit(); !empty) // the file stays empty
            return Coded(empty.error(), kWriteFileFailed);
        // The empty file is committed first, and the short block is then reported with
        // kWriteLockFailed.
        return Coded(Refusal("write", path, "the picture is shorter than its header declares"),
                     kWriteLockFailed);
    }
    // nBody 0 means a header size other than 40: nothing is written, and the commit below leaves
    // an empty file as a success.
    if (frame.nBody != 0) {
        // nRest covers the colour table and the pixels behind the block's own 40-byte header. That
        // header is replaced by frame.infoHeader with the recomputed biSizeImage.
        const std::size_t nRest = frame.nBody - kBitmapInfoHeaderSize;
        // The writes stop at the first failure, in the order file header, info header, rest.
        Status written = file.Write(frame.fileHeader);
        if (written)
            written = file.Write(frame.infoHeader);
        if (written)
            written = file.Write(std::span(block.data() + kBitmapInfoHeaderSize, nRest));
        if (!written)
            return Coded(written.error(), kWriteFileFailed);
    }
    // A short file is reported, not passed off as written.
    if (Status committed = file.Commit(); !committed)
        return Coded(committed.error(), kWriteFileFailed);
    return {};
}

// Uses the same framing as WriteBitmapFile. Any bytes of the block past nBody are left out, and a
// short block or a header size other than 40 yields an empty vector.
std::vector<std::uint8_t> BitmapFileBytes(const PackedBitmap& block) {
    FileFrame frame;
    if (!FrameBlock(block, frame) || frame.nBody == 0)
        return {};
    std::vector<std::uint8_t> file(frame.fileHeader, frame.fileHeader + kBitmapFileHeaderSize);
    file.insert(file.end(), frame.infoHeader, frame.infoHeader + kBitmapInfoHeaderSize);
    file.insert(file.end(), block.begin() + kBitmapInfoHeaderSize, block.begin() + frame.nBody);
    return file;
}

std::vector<std::uint8_t> MakeBitmap24(std::int32_t nWidth, std::int32_t nHeight,
                                       const std::uint32_t* pPixels) {
    // 72 dots per inch divided by 0.0254 metres per inch is about 2834.6, rounded to 2835.
    constexpr std::int32_t k72DotsPerInch = 2835;
    const std::optional<PackedBitmap> packed =
        MakePackedBitmap(pPixels, nWidth, nHeight, k72DotsPerInch);
    return packed ? BitmapFileBytes(*packed) : std::vector<std::uint8_t>{};
}

} // namespace wabrin
