/*
 * Drives `wabrin-tool projection` as a child process: each test makes its input files in a fresh
 * folder and then checks the exit status, the merged output text and the files left behind. `make`
 * turns a picture into a `.qpf` projection, `info` describes one, and `decode` writes its bitmap
 * back. The PNG helpers at the end build a picture header by hand, so a huge size can be tested
 * without a huge file.
 */
#include "bitmap/BitmapFile.h"
#include "bitmap/Picture.h"
#include "tools/ToolRunner.h"

#include <QImage>

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace wabrin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct ToolRun {
    int status = -1;
    std::string output; // stdout and stderr
};

// Prefixes every command with `projection` and joins stdout and stderr, so each `find` below
// searches both streams.
ToolRun Tool(const std::string& args) {
    const test::ToolResult result = test::RunTool("projection " + args);
    return {result.status, result.Output()};
}

// Reads the whole file; a file that cannot be opened gives an empty vector, which then fails the
// byte comparisons.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProjectionTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep concurrent runs and tests from sharing a folder;
        // `TearDown` removes it whatever the outcome.
        m_dir = fs::temp_directory_path() /
                ("wabrin-tool-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(ProjectionTool, MakeThenDecodeGivesTheBitmapBackByteForByte) {
    std::vector<std::uint32_t> pixels(37 * 23, 0xFFFFFFFF);
    // Every seventh pixel gets an opaque colour from the low 24 bits of a scattered product, so
    // the round trip cannot pass on a plain white picture.
    for (std::size_t i = 0; i < pixels.size(); i += 7)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
    const Bytes bitmap = MakeBitmap24(37, 23, pixels.data());
    {
        std::ofstream(P("plan.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bitmap.data()), std::streamsize(bitmap.size()));
    }
    ToolRun run =
        Tool("make " + P("plan.bmp") + " " + P("plan.qpf") + " --reference 1,2.5,-3,4,5,6");
    ASSERT_EQ(run.status, 0) << run.output;

    run = Tool("info " + P("plan.qpf"));
    ASSERT_EQ(run.status, 0) << run.output;
    // `info` prints only the file's name, not its folder; L is checked against the exact byte
    // count of the bitmap given to `make`.
    EXPECT_NE(run.output.find("file:      plan.qpf\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("L:         " + std::to_string(bitmap.size()) + " bytes\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("picture:   37 x 23, 24 bits per pixel\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("reference: 1 2.5 -3 4 5 6\n"), std::string::npos) << run.output;

    run = Tool("decode " + P("plan.qpf") + " " + P("out.bmp"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadBytes(P("out.bmp")), bitmap);
    // `decode` also leaves these two work files beside the projection; the `b` one holds the same
    // bitmap bytes.
    EXPECT_EQ(ReadBytes(P("plan.qpfb")), bitmap);
    EXPECT_TRUE(fs::exists(P("plan.qpfc")));
}

TEST_F(ProjectionTool, APictureThatEndsEarlyIsDecodedWithAWarningOfHowMuchWasRead) {
    fs::copy_file(fs::path(WABRIN_SOURCE_DIR) / "res/sample.qpf", P("whole.qpf"));
    Bytes cut = ReadBytes(P("whole.qpf"));
    // Keeps the first 146 bytes and 30 % of the rest: for a 1146-byte file, 146 + 1000 * 3 / 10 =
    // 446 bytes.
    cut.resize(146 + (cut.size() - 146) * 3 / 10); // about 30 % of the coded block
    std::ofstream(P("cut.qpf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    const ToolRun run = Tool("decode " + P("cut.qpf") + " " + P("cut.bmp"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(P("cut.bmp")));
    const std::string prefix = "wabrin-tool: Only ";
    const std::size_t at = run.output.find(prefix);
    ASSERT_NE(at, std::string::npos) << run.output;
    // `stod` reads the number that follows "Only " and stops at the first character that is not
    // part of it.
    const double percent = std::stod(run.output.substr(at + prefix.size()));
    EXPECT_GT(percent, 10.0);
    EXPECT_LT(percent, 60.0);
    EXPECT_NE(run.output.find("% of the picture of 'cut.qpf' could be read; the rest is white."),
              std::string::npos)
        << run.output;
    // The whole projection says nothing of the kind.
    EXPECT_EQ(Tool("decode " + P("whole.qpf") + " " + P("whole.bmp")).output.find("Only "),
              std::string::npos);
}

TEST_F(ProjectionTool, FailuresExitNonZeroWithTheMessage) {
    ToolRun run = Tool("decode " + P("missing.qpf") + " " + P("out.bmp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Cannot open '" + P("missing.qpf") + "': No such file or directory."),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(P("out.bmp")));

    std::ofstream(P("notes.txt")) << "not a picture";
    run = Tool("make " + P("notes.txt") + " " + P("x.qpf"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Cannot read the picture"), std::string::npos) << run.output;
    // Status 2 marks bad usage and 1 a failed operation: `make` needs an input and an output, and
    // `--reference` takes six numbers, not two.
    EXPECT_EQ(Tool("make onlyone").status, 2);
    EXPECT_EQ(Tool("make a b --reference 1,2").status, 2);
    EXPECT_EQ(Tool("unknown x").status, 2);
}

TEST_F(ProjectionTool, TheSampleProjectionDecodesToItsFloorPlan) {
    fs::copy_file(fs::path(WABRIN_SOURCE_DIR) / "res/sample.qpf", P("sample.qpf"));
    const ToolRun run = Tool("decode " + P("sample.qpf") + " " + P("sample.bmp"));
    ASSERT_EQ(run.status, 0) << run.output;
    const Result<Picture> read = ReadPicture(ReadBytes(P("sample.bmp")));
    ASSERT_TRUE(read.ok()) << read.error().reason;
    const Picture& picture = read.value();
    EXPECT_EQ(picture.nWidth, 1400);
    EXPECT_EQ(picture.nHeight, 1000);
    EXPECT_EQ(picture.pixels[0], 0xFFFFFFFFu);               // white margin
    // Index 100 * 1400 + 40 is row 100, column 40 of the 1400-wide picture.
    EXPECT_EQ(picture.pixels[100 * 1400 + 40], 0xFF000000u); // the outer wall
}

// Bitwise CRC-32 as PNG chunks carry it, starting from all ones and inverted at the end.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Appends length (4 bytes, most significant first), type, data and a CRC taken over type and data
// only, since `start` lies after the length; a 2-byte IDAT adds 14 bytes.
void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    auto put32 = [&png](std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            png.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(Crc32(png.data() + start, png.size() - start));
}

TEST_F(ProjectionTool, MakeReadsPicturesBeyondQtsDefaultAllocationLimit) {
    // Read as 32-bit pixels, 6000 x 5600 is 134 MB, over Qt's default limit of 128 MB;
    // two colours keep the PNG small.
    {
        QImage picture(6000, 5600, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Black rows at 100, 800, … 5000 (eight of them) keep the picture at two colours.
        for (int y = 100; y < 5600; y += 700)
            std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), 6000, qRgb(0, 0, 0));
        ASSERT_TRUE(picture.save(QString::fromStdString(P("large.png")), "PNG"));
    }
    ToolRun run = Tool("make " + P("large.png") + " " + P("large.qpf"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("6000 x 5600 picture"), std::string::npos) << run.output;
    run = Tool("info " + P("large.qpf"));
    EXPECT_NE(run.output.find("picture:   6000 x 5600, 24 bits per pixel"), std::string::npos)
        << run.output;
}

// 16385 x 8192 = 134225920 pixels, 8192 over 2^27 = 134217728. The IDAT is only two bytes, so the
// tool must refuse from the header's size alone.
TEST_F(ProjectionTool, MakeRefusesAPictureOfMoreThan2To27PixelsBeforeReadingIt) {
    // Only the head of a 16385 x 8192 PNG: the size alone refuses it.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", {0, 0, 0x40, 0x01, 0, 0, 0x20, 0x00, 8, 2, 0, 0, 0});
    PutChunk(png, "IDAT", {0x78, 0x01});
    std::ofstream(P("huge.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const ToolRun run = Tool("make " + P("huge.png") + " " + P("huge.qpf"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("is 16385 x 8192 pixels, more than the 134217728 pixels a "
                              "projection picture may have"),
              std::string::npos)
        << run.output;
    // A refused `make` leaves no partial projection behind.
    EXPECT_FALSE(fs::exists(P("huge.qpf")));
}

} // namespace
} // namespace wabrin
