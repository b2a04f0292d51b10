/*
 * Tests ReadPicture, which decodes bitmap file bytes into a Picture of 32-bit opaque pixels
 * (0xFFRRGGBB), top row first. Bmp builds each test file field by field, Make fills in the shared
 * five-colour palette for indexed depths, and each case compares the decoded width, height and
 * pixels. Other tests read back files made by MakeBitmap24, refuse broken files with an expected
 * error code and a non-empty reason, and compare against files from the test data directory, each
 * with a raw .rgb dump beside it.
 */
#include "bitmap/Picture.h"
#include "bitmap/BitmapFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace wabrin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// A bitmap file built field by field.
struct Bmp {
    // 12 selects the core layout, with 16-bit width and height and no compression or colour
    // fields. Sizes above 40 carry the masks inside the header, with the rest padded with zeros.
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    // Written as blue, green, red, plus a zero fourth byte except in the core header.
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    // Red, green and blue masks, in that order.
    std::uint32_t masks[3] = {};
    Bytes bits;
    std::uint16_t planes = 1;

    // The file size and reserved fields are left zero; the pixel offset is patched in once the
    // palette has been written.
    Bytes Build() const {
        Bytes f;
        auto u16 = [&](std::uint32_t v) {
            f.push_back(std::uint8_t(v));
            f.push_back(std::uint8_t(v >> 8));
        };
        auto u32 = [&](std::uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        // Assigning here replaces the vector's contents; the lambdas hold a reference to f, so
        // they keep appending to it.
        f = {'B', 'M'};
        u32(0);
        u32(0);
        u32(0); // bfOffBits, set below
        u32(headerSize);
        if (headerSize == 12) {
            u16(std::uint32_t(width));
            u16(std::uint32_t(height));
            u16(planes);
            u16(bitCount);
        } else {
            u32(std::uint32_t(width));
            u32(std::uint32_t(height));
            u16(planes);
            u16(bitCount);
            u32(compression);
            // The image size field is simply the number of pixel bytes supplied.
            u32(std::uint32_t(bits.size()));
            u32(2835);
            u32(2835);
            u32(coloursUsed);
            u32(0);
            if (headerSize > 40) {
                for (std::uint32_t m : masks)
                    u32(m);
                while (f.size() < 14 + headerSize)
                    f.push_back(0);
            } else if (compression == 3) {
                for (std::uint32_t m : masks)
                    u32(m);
            }
        }
        for (std::uint32_t c : palette) {
            f.push_back(std::uint8_t(c));
            f.push_back(std::uint8_t(c >> 8));
            f.push_back(std::uint8_t(c >> 16));
            if (headerSize != 12)
                f.push_back(0);
        }
        // Everything written so far precedes the pixels, so its length is the pixel offset, stored
        // little-endian at bytes 10 to 13.
        const std::uint32_t offBits = std::uint32_t(f.size());
        for (int i = 0; i < 4; ++i)
            f[10 + i] = std::uint8_t(offBits >> (8 * i));
        f.insert(f.end(), bits.begin(), bits.end());
        return f;
    }
};

constexpr std::uint32_t K = 0xFF000000; // opaque black
constexpr std::uint32_t R = 0xFFFF0000;
constexpr std::uint32_t G = 0xFF00FF00;
constexpr std::uint32_t B = 0xFF0000FF;
constexpr std::uint32_t W = 0xFFFFFFFF;
// Index 0 is black, 1 red, 2 green, 3 blue and 4 white, which the expected pixels below rely on.
const std::vector<std::uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

Bmp Make(std::uint32_t hs, std::int32_t w, std::int32_t h, std::uint16_t bpp, std::uint32_t comp,
         Bytes bits) {
    Bmp bmp;
    bmp.headerSize = hs;
    bmp.width = w;
    bmp.height = h;
    bmp.bitCount = bpp;
    bmp.compression = comp;
    bmp.bits = std::move(bits);
    if (bpp <= 8)
        bmp.palette = kPalette;
    // The core header has no colours-used field, so its palette is padded with black to the full
    // 2^bpp entries, 256 for 8 bits.
    bmp.coloursUsed = bpp <= 8 && hs != 12 ? 5 : 0;
    if (hs == 12 && bpp <= 8)
        bmp.palette.resize(std::size_t{1} << bpp, 0x000000);
    return bmp;
}

TEST(Picture, ReadsEveryDepthAndCompression) {
    struct Case {
        const char* name;
        Bmp bmp;
        Pixels expected; // top row first
    };
    // 0x0821 has 1 in each 5-6-5 field, which decodes to 0x08, 0x04 and 0x08; 0x07E0 is full
    // green.
    Bmp rgb16 = Make(40, 2, 1, 16, kBiBitfields, {0x21, 0x08, 0xE0, 0x07});
    rgb16.masks[0] = 0xF800;
    rgb16.masks[1] = 0x07E0;
    rgb16.masks[2] = 0x001F;
    // With red in the lowest byte, the word 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    Bmp v5 = Make(124, 2, 1, 32, kBiBitfields, {0x11, 0x22, 0x33, 0, 0xFF, 0, 0, 0});
    v5.masks[0] = 0x000000FF; // red in the lowest byte
    v5.masks[1] = 0x0000FF00;
    v5.masks[2] = 0x00FF0000;
    Bmp topDown = Make(40, 2, -2, 8, kBiRgb, {1, 2, 0, 0, 3, 4, 0, 0});
    Bmp fewColours = Make(40, 2, 1, 8, kBiRgb, {4, 7, 0, 0});
    Bmp core = Make(12, 3, 1, 8, kBiRgb, {3, 2, 1, 0});
    // Without masks, 16 bits mean 5-5-5: 0x7C00 is full red and 0x001F full blue.
    Bmp unsigned16 = Make(40, 2, 1, 16, kBiRgb, {0x00, 0x7C, 0x1F, 0x00});
    unsigned16.coloursUsed = 0;
    // In the 1-bit case, 0x20 is bits 0 0 1 (black, black, red) for the bottom row and 0xA0 is 1 0
    // 1 for the top row, each row padded to 4 bytes. In the 32-bit case the fourth byte 0x99 is
    // ignored and alpha is set to 0xFF.
    Case cases[] = {
        {"1 bit, bottom-up, padded rows",
         Make(40, 3, 2, 1, kBiRgb, {0x20, 0, 0, 0, 0xA0, 0, 0, 0}),
         {R, K, R, K, K, R}},
        {"4 bits",
         Make(40, 3, 2, 4, kBiRgb, {0x12, 0x30, 0, 0, 0x40, 0x10, 0, 0}),
         {W, K, R, R, G, B}},
        {"8 bits, top-down", topDown, {R, G, B, W}},
        {"8 bits, an index beyond the colours used is black", fewColours, {W, K}},
        {"16 bits 5-5-5", unsigned16, {R, B}},
        {"16 bits with 5-6-5 masks after the header", rgb16, {0xFF080408, G}},
        {"24 bits, padded rows",
         Make(40, 2, 2, 24, kBiRgb,
              {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}),
         {R, W, B, G}},
        {"32 bits",
         Make(40, 2, 1, 32, kBiRgb, {0x11, 0x22, 0x33, 0x99, 0, 0, 0xFF, 0}),
         {0xFF332211, R}},
        {"32 bits, masks inside a V5 header", v5, {0xFF112233, R}},
        {"V4 header, 24 bits", Make(108, 1, 1, 24, kBiRgb, {0x01, 0x02, 0x03, 0}), {0xFF030201}},
        {"core header with three-byte colours", core, {B, G, R}},
        {"8-bit runs, absolute runs, delta, end of line and of bitmap",
         Make(40, 4, 3, 8, kBiRle8,
              {4, 1, 0, 0,                   // bottom row: four of colour 1
               0, 3, 2, 1, 2, 0, 1, 1, 0, 0, // absolute 2 1 2 (padded), then one 1
               0, 2, 2, 0, 2, 3, 0, 1}),     // move right 2, two of colour 3, end
         {K, K, B, B, G, R, G, R, R, R, R, R}},
        {"4-bit runs and absolute nibbles",
         Make(40, 4, 2, 4, kBiRle4,
              {4, 0x12, 0, 0,                     // bottom row: 1 2 1 2
               0, 3, 0x34, 0x40, 1, 0x0F, 0, 1}), // 3 4 4, then one of 0, end
         {B, W, W, K, R, G, R, G}},
        {"runs beyond the width are clipped", Make(40, 2, 1, 8, kBiRle8, {5, 2, 0, 1}), {G, G}},
    };
    // The expected height is the absolute value because a negative height only marks top-down
    // rows.
    for (const Case& c : cases) {
        Bytes file = c.bmp.Build();
        const Result<Picture> read = ReadPicture(file);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().reason;
        const Picture& picture = read.value();
        EXPECT_EQ(picture.nWidth, c.bmp.width) << c.name;
        EXPECT_EQ(picture.nHeight, std::abs(c.bmp.height)) << c.name;
        EXPECT_EQ(picture.pixels, c.expected) << c.name;
        // The signature is not checked.
        file[0] = 'X';
        file[1] = 'Y';
        EXPECT_TRUE(ReadPicture(file).ok()) << c.name;
    }
}

// A width of 5 gives 15-byte rows padded to 16, and the pixels must come back unchanged, including
// the two mixed colours.
TEST(Picture, ReadsTheBitmapsTheEncoderWrites) {
    const Pixels pixels = {R, G, B, W, K, 0xFF123456, 0xFF654321, R, G, B, W, K, R, G, B};
    const Bytes file = MakeBitmap24(5, 3, pixels.data());
    const Result<Picture> picture = ReadPicture(file);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture->pixels, pixels);
}

TEST(Picture, RefusesBrokenHeadersWithACodeAndAText) {
    const Bmp good = Make(40, 2, 2, 8, kBiRgb, Bytes(8, 1));
    struct Case {
        const char* name;
        Bytes file;
        int code;
    };
    auto changed = [&](void (*change)(Bmp&)) {
        Bmp bmp = good;
        change(bmp);
        return bmp.Build();
    };
    // 17 bytes cannot hold the 14-byte file header plus the 4-byte header-size field.
    Bytes tooShort = good.Build();
    tooShort.resize(17);
    Bytes headerCut = good.Build();
    headerCut.resize(40);
    Bytes tableCut = good.Build();
    // The five-entry table needs 20 bytes after offset 54, and only 7 remain.
    tableCut.resize(54 + 7);
    Bytes offBeyond = good.Build();
    // Byte 11 is the second byte of the pixel offset, so setting it to 0x10 adds 4096, far past
    // the 82-byte file.
    offBeyond[11] = 0x10;
    Bytes bitsCut = good.Build();
    bitsCut.pop_back();
    // A 16-bit bitfield file needs 12 mask bytes after the 40-byte header; cutting at 54 + 8
    // leaves only two masks.
    Bytes masksCut = Make(40, 1, 1, 16, kBiBitfields, {}).Build();
    masksCut.resize(54 + 8);
    const Case cases[] = {
        {"shorter than the two headers' start", tooShort, kPictureTooShort},
        {"info header cut", headerCut, kPictureTooShort},
        {"masks cut", masksCut, kPictureTooShort},
        {"unknown header size", changed([](Bmp& b) { b.headerSize = 64; }), kPictureHeaderSize},
        {"no width", changed([](Bmp& b) { b.width = 0; }), kPictureDimensions},
        {"negative width", changed([](Bmp& b) { b.width = -3; }), kPictureDimensions},
        {"no height", changed([](Bmp& b) { b.height = 0; }), kPictureDimensions},
        {"two planes", changed([](Bmp& b) { b.planes = 2; }), kPicturePlanes},
        {"2 bits per pixel", changed([](Bmp& b) { b.bitCount = 2; }), kPictureBitCount},
        {"16 bits in a core header", Make(12, 1, 1, 16, kBiRgb, {0, 0, 0, 0}).Build(),
         kPictureBitCount},
        {"8-bit runs at 4 bits", changed([](Bmp& b) { b.compression = kBiRle8, b.bitCount = 4; }),
         kPictureCompression},
        {"embedded JPEG", changed([](Bmp& b) { b.compression = 4; }), kPictureCompression},
        {"top-down runs", changed([](Bmp& b) { b.compression = kBiRle8, b.height = -2; }),
         kPictureCompression},
        {"colour table cut", tableCut, kPictureColourTable},
        {"bits beyond the end", offBeyond, kPicturePixelBits},
        {"bits cut", bitsCut, kPicturePixelBits},
        {"gigapixel", changed([](Bmp& b) { b.width = 100000, b.height = 100000; }),
         kPictureTooLarge},
        {"runs claiming more pixels than their bytes can hold",
         changed([](Bmp& b) { b.compression = kBiRle8, b.width = 2000, b.height = 2000; }),
         kPictureTooLarge},
    };
    // Each file must fail, with the listed code and a readable reason.
    for (const Case& c : cases) {
        const Result<Picture> picture = ReadPicture(c.file);
        ASSERT_FALSE(picture.ok()) << c.name;
        EXPECT_EQ(picture.error().code, c.code) << c.name << ": " << picture.error().reason;
        EXPECT_FALSE(picture.error().reason.empty()) << c.name;
    }
}

} // namespace
} // namespace wabrin

namespace wabrin {
namespace {

// Bitmaps written by another program (ImageMagick) or by hand, with their pixels as that
// program reads them (.rgb: 8-bit red, green, blue, top row first). To regenerate the
// expectations on purpose: convert X.bmp -alpha off -depth 8 rgb:X.rgb
TEST(Picture, ReadsBitmapsFromElsewhereAsAnotherReaderDoes) {
    // Each .bmp must have a .rgb file of the same name beside it, holding three bytes per pixel.
    const std::filesystem::path dir = std::filesystem::path(WABRIN_TEST_DATA) / "pictures";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".bmp")
            continue;
        auto read = [](const std::filesystem::path& path) {
            std::ifstream in(path, std::ios::binary);
            return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const Bytes file = read(entry.path());
        const Bytes rgb = read(std::filesystem::path(entry.path()).replace_extension(".rgb"));
        const Result<Picture> decoded = ReadPicture(file);
        ASSERT_TRUE(decoded.ok()) << entry.path() << ": " << decoded.error().reason;
        const Picture& picture = decoded.value();
        ASSERT_EQ(rgb.size(), 3 * picture.pixels.size()) << entry.path();
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            // Each expected pixel is the red, green and blue bytes packed under an opaque alpha,
            // matching the reader's layout.
            const std::uint32_t expected =
                0xFF000000u | rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
            ASSERT_EQ(picture.pixels[i], expected) << entry.path() << " pixel " << i;
        }
        ++checked;
    }
    // At least 13 files must be compared, so an empty or misplaced directory cannot pass
    // unnoticed.
    EXPECT_GE(checked, 13);
}

} // namespace
} // namespace wabrin
