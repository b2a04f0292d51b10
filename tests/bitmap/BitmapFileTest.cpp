// The bitmap file writer and the packed 24-bit bitmap: exact bytes on disk.
#include "bitmap/BitmapFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wabrin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each test gets its own temporary directory, made in SetUp and deleted with everything in it in
// TearDown, so tests can reuse file names such as "shot.bmp".
class BitmapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wabrin-bmp-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so the path kept in m_dir
        // is the one it actually created; a failed assertion here stops the test before any file
        // is written.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    static Bytes ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path m_dir;
};

// Reads a little-endian 32-bit field, such as the bytes 0x36 0 0 0 at offset 10 giving 54; the top
// byte is widened first so that shifting a value of 0x80 or more by 24 does not overflow a signed
// int.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Top-down 32-bit pixels (blue, green, red, alpha in memory) whose colour tells where
// they came from: blue = x, green = y, red = 0x80 + (x + y) % 64.
Bytes Picture(int w, int h) {
    // The row stride is w * 4 bytes. Blue and green hold x and y truncated to 8 bits, which is
    // exact for the widths and heights used here (at most 300 rows, 241 columns).
    Bytes pixels(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(0x80 + (x + y) % 64);
            p[3] = 0xFF;
        }
    return pixels;
}

// The row size is w * 3 rounded up to a multiple of 4 and the file size is 54 + rowBytes * h; for
// 1 x 1 this is 3 rounded to 4, so 54 + 4 = 58 bytes.
TEST_F(BitmapFileTest, SnapshotFilesHaveTheHeadersAndRowSizesOfTheirWidth) {
    struct Case {
        int w, h;
        std::uint32_t rowBytes, fileSize;
    };
    const Case cases[] = {
        {240, 300, 720, 216054},         // 54 + 720 * 300
        {241, 300, 724, 54 + 724 * 300}, // 723 rounded up to a multiple of 4
        {1, 1, 4, 58},
        {2, 3, 8, 54 + 8 * 3},
        {4, 2, 12, 54 + 12 * 2}, // already a multiple of 4: no padding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const Bytes pixels = Picture(c.w, c.h);
        const auto packed = MakePackedBitmap(pixels.data(), c.w, c.h, c.w * 4);
        ASSERT_TRUE(packed);
        const std::string path = PathOf("shot.bmp");
        ASSERT_TRUE(WriteBitmapFile(&*packed, path).ok());
        const Bytes file = ReadAll(path);
        ASSERT_EQ(file.size(), c.fileSize);

        // File header: offset 2 holds the total size, 6 and 8 are reserved zeros, and 10 is the
        // pixel offset, 54 = 14 + 40.
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le32(file, 2), c.fileSize);
        EXPECT_EQ(Le16(file, 6), 0);
        EXPECT_EQ(Le16(file, 8), 0);
        EXPECT_EQ(Le32(file, 10), 54u);
        // Info header: a 40-byte size, the width, a positive height (which marks bottom-up rows),
        // 1 plane, 24 bits, compression 0 and an image size equal to the padded rows; the
        // resolution and colour-count fields from 38 to 54 are zero.
        EXPECT_EQ(Le32(file, 14), 40u);
        EXPECT_EQ(Le32(file, 18), static_cast<std::uint32_t>(c.w));
        EXPECT_EQ(Le32(file, 22), static_cast<std::uint32_t>(c.h));
        EXPECT_EQ(Le16(file, 26), 1);
        EXPECT_EQ(Le16(file, 28), 24);
        EXPECT_EQ(Le32(file, 30), 0u);
        EXPECT_EQ(Le32(file, 34), c.rowBytes * c.h);
        for (std::size_t at = 38; at < 54; at += 4)
            EXPECT_EQ(Le32(file, at), 0u) << "at offset " << at;

        // Bottom row first, blue-green-red, padding zero.
        for (int row = 0; row < c.h; ++row) {
            // File row 0 is the picture's bottom row, so it must carry y = h - 1 in its green
            // byte.
            const int y = c.h - 1 - row;
            const std::size_t start = 54 + static_cast<std::size_t>(row) * c.rowBytes;
            for (int x = 0; x < c.w; ++x) {
                const std::size_t at = start + static_cast<std::size_t>(x) * 3;
                ASSERT_EQ(file[at], static_cast<std::uint8_t>(x)) << "row " << row << " x " << x;
                ASSERT_EQ(file[at + 1], static_cast<std::uint8_t>(y));
                ASSERT_EQ(file[at + 2], static_cast<std::uint8_t>(0x80 + (x + y) % 64));
            }
            // The bytes between w * 3 and rowBytes in each row must be zero; the 4 x 2 case has
            // none.
            for (std::size_t pad = start + c.w * 3u; pad < start + c.rowBytes; ++pad)
                ASSERT_EQ(file[pad], 0) << "padding of row " << row;
        }
    }
}

// Each row is 2 * 3 = 6 bytes padded to 8, so the file is 54 + 16 = 70 bytes, with 16 as the image
// size at offset 34. The 32-bit input loses its alpha and is stored bottom row first.
TEST_F(BitmapFileTest, TwoByTwoPictureIsWrittenByteForByte) {
    // Top row: red, green; bottom row: blue, white (blue, green, red, alpha in memory).
    const Bytes pixels = {0, 0, 255, 255, 0, 255, 0, 255, /* */ 255, 0, 0, 255, 255, 255, 255, 255};
    const auto packed = MakePackedBitmap(pixels.data(), 2, 2, 8);
    ASSERT_TRUE(packed);
    ASSERT_TRUE(WriteBitmapFile(&*packed, PathOf("tiny.bmp")).ok());
    const Bytes expected = {
        'B', 'M', 70,  0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,                    // file header
        40,  0,   0,   0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, // info header
        16,  0,   0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, //
        255, 0,   0,   255, 255, 255, 0, 0,                                       // bottom row
        0,   0,   255, 0,   255, 0,   0, 0,                                       // top row
    };
    EXPECT_EQ(ReadAll(PathOf("tiny.bmp")), expected);
}

// Only the first 12 of each 16 bytes belong to pixels; the 0xEE filler must never reach the
// output. Each pixel has 10 * y + x in all three colours, and the row y = 1 (10, 11, 12) comes
// first because rows are stored bottom-up.
TEST_F(BitmapFileTest, StrideBeyondTheRowIsSkipped) {
    // Rows of 3 pixels kept 16 bytes apart, as a picture with padded scan lines is.
    Bytes pixels(16 * 2, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k)
                pixels[y * 16 + x * 4 + k] = static_cast<std::uint8_t>(10 * y + x);
    const auto packed = MakePackedBitmap(pixels.data(), 3, 2, 16);
    ASSERT_TRUE(packed);
    // The packed block begins with the 40-byte info header and has no 14-byte file header, so
    // pixel rows start at offset 40.
    const Bytes rows(packed->begin() + 40, packed->end());
    EXPECT_EQ(rows, (Bytes{10, 10, 10, 11, 11, 11, 12, 12, 12, 0, 0, 0,
                           0,  0,  0,  1,  1,  1,  2,  2,  2,  0, 0, 0}));
}

// The 2 x 2 buffer is far too small for most of these calls, so each one has to be refused before
// any pixel is read.
TEST_F(BitmapFileTest, NoPictureGivesNoPackedBitmap) {
    const Bytes pixels = Picture(2, 2);
    EXPECT_FALSE(MakePackedBitmap(pixels.data(), 0, 2, 8));
    EXPECT_FALSE(MakePackedBitmap(pixels.data(), 2, 0, 8));
    EXPECT_FALSE(MakePackedBitmap(pixels.data(), -2, 2, 8));
    EXPECT_FALSE(MakePackedBitmap(nullptr, 2, 2, 8));
    // Too large for the 32-bit sizes of the file.
    EXPECT_FALSE(MakePackedBitmap(pixels.data(), 40000, 40000, 8));
}

// Each case pairs a bad or good block with the status code and the file that should remain: a
// missing block creates no file, and a missing folder fails with ENOENT.
TEST_F(BitmapFileTest, WriterStatusTellsWhatHappenedToTheFile) {
    BitmapInfoHeader core;
    core.biSize = 12;
    // A header that claims 12 bytes, stored in a zeroed 64-byte block; the case below expects an
    // ok status with an empty file.
    Bytes coreBlock(64, 0);
    StoreInfoHeader(core, coreBlock.data());

    const Bytes pixels = Picture(4, 4);
    // 4 pixels * 3 = 12 bytes per row need no padding, so the file written is 54 + 48 bytes.
    const PackedBitmap whole = *MakePackedBitmap(pixels.data(), 4, 4, 16);
    const PackedBitmap cut(whole.begin(), whole.end() - 1);
    const PackedBitmap scrap = {40, 0};

    struct Case {
        const char* what;
        const PackedBitmap* block;
        std::string name;
        int code; // of the failure, 0 for success
        bool fileExists;
        std::size_t fileSize;
    };
    const Case cases[] = {
        {"no block", nullptr, "none.bmp", kWriteNoBlock, false, 0},
        {"header not 40 bytes", &coreBlock, "core.bmp", 0, true, 0},
        {"block shorter than its header says", &cut, "cut.bmp", kWriteLockFailed, true, 0},
        {"block without a header", &scrap, "scrap.bmp", kWriteLockFailed, true, 0},
        {"folder missing", &whole, "missing/shot.bmp", kWriteFileFailed, false, 0},
        {"written", &whole, "whole.bmp", 0, true, 54 + 12 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = PathOf(c.name);
        const Status status = WriteBitmapFile(c.block, path);
        // Success and failure are compared as one number: 0 for ok, otherwise the error's code.
        EXPECT_EQ(status.ok() ? 0 : status.error().code, c.code);
        EXPECT_EQ(fs::exists(path), c.fileExists);
        if (c.fileExists) {
            EXPECT_EQ(fs::file_size(path), c.fileSize);
        }
        if (c.code == kWriteFileFailed) {
            EXPECT_EQ(status.error().sysErr, ENOENT);
        }
    }
}

// The old 100000-byte file must be truncated, not overwritten in place; the new file has rows of 9
// bytes padded to 12, 54 + 36 = 90 bytes.
TEST_F(BitmapFileTest, AnExistingFileIsReplaced) {
    const std::string path = PathOf("old.bmp");
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(100000, 'x');
    }
    const Bytes pixels = Picture(3, 3);
    const auto packed = MakePackedBitmap(pixels.data(), 3, 3, 12);
    ASSERT_TRUE(WriteBitmapFile(&*packed, path).ok());
    EXPECT_EQ(fs::file_size(path), 54u + 12 * 3);
}

// With a 40-byte header each entry takes 4 bytes and there are 2^bits of them unless biClrUsed
// gives the count: 1 bit gives 8, 8 bits give 1024, and 3 used colours give 12. The 12-byte core
// header uses 3-byte entries, 256 * 3 = 768. Depths of 16 bits and more have no table.
TEST_F(BitmapFileTest, ColourTableFollowsTheHeaderAndMovesThePixelOffset) {
    struct Case {
        std::uint32_t biSize;
        std::uint16_t bitCount;
        std::uint32_t clrUsed;
        std::uint32_t tableBytes;
    };
    const Case cases[] = {
        {40, 1, 0, 8},  {40, 4, 0, 64}, {40, 8, 0, 1024}, {40, 8, 3, 12},
        {40, 24, 0, 0}, {40, 32, 0, 0}, {40, 16, 0, 0},   {12, 8, 0, 768},
    };
    for (const Case& c : cases) {
        BitmapInfoHeader h;
        h.biSize = c.biSize;
        h.biBitCount = c.bitCount;
        h.biClrUsed = c.clrUsed;
        EXPECT_EQ(ColourTableBytes(h), c.tableBytes)
            << c.biSize << "-byte header, " << c.bitCount << " bits, " << c.clrUsed << " colours";
    }

    // An 8-bit block of 3 x 2 pixels with a full table: rows of 4 bytes after 1024.
    BitmapInfoHeader h;
    // Rows of 3 one-byte pixels pad to 4, so the image is 8 bytes. The pixel offset moves past the
    // 1024-byte table to 14 + 40 + 1024, and the stored 999 is replaced by 8. The block's bytes
    // are all 7, table included.
    h.biWidth = 3;
    h.biHeight = 2;
    h.biBitCount = 8;
    h.biSizeImage = 999; // recomputed for uncompressed pictures
    PackedBitmap block(40 + 1024 + 8, 7);
    StoreInfoHeader(h, block.data());
    ASSERT_TRUE(WriteBitmapFile(&block, PathOf("eight.bmp")).ok());
    const Bytes file = ReadAll(PathOf("eight.bmp"));
    ASSERT_EQ(file.size(), 14u + 40 + 1024 + 8);
    EXPECT_EQ(Le32(file, 2), 14u + 40 + 1024 + 8);
    EXPECT_EQ(Le32(file, 10), 14u + 40 + 1024);
    EXPECT_EQ(Le32(file, 34), 8u);
}

// For run-length data the image size cannot be derived from the dimensions, so the stored 5 is
// kept; the file is 14 + 40, then two 4-byte colours, then the 5 bytes of runs.
TEST_F(BitmapFileTest, RunLengthPicturesKeepTheirStoredImageSize) {
    BitmapInfoHeader h;
    h.biWidth = 100;
    h.biHeight = 100;
    h.biBitCount = 8;
    h.biCompression = kBiRle8;
    h.biClrUsed = 2;
    h.biSizeImage = 5;
    PackedBitmap block(40 + 8 + 5, 1);
    StoreInfoHeader(h, block.data());
    ASSERT_TRUE(WriteBitmapFile(&block, PathOf("rle.bmp")).ok());
    const Bytes file = ReadAll(PathOf("rle.bmp"));
    EXPECT_EQ(file.size(), 14u + 40 + 8 + 5);
    EXPECT_EQ(Le32(file, 34), 5u);
}

} // namespace
} // namespace wabrin
