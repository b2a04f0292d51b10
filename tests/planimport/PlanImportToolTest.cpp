// wabrin-tool projection make on plans as customers send them: the same floor drawn as a
// PDF page, an SVG, a TIFF and a WebP gives the same projection picture, and the plans it
// cannot use are refused with a message naming the file.
#include "planimport/PlanFixtures.h"
#include "tools/ToolRunner.h"

#include "bitmap/Picture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace wabrin {
namespace {

namespace fs = std::filesystem;
using test::RunTool;
using test::ToolResult;

class PlanImportTool : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("wabrin-plan-tool-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }

    // The projection's picture as the collector decodes it.
    Picture Decoded(const std::string& qpf) {
        const ToolResult decoded = RunTool("projection decode " + qpf + " " + P("out.bmp"));
        EXPECT_EQ(decoded.status, 0) << decoded.Output();
        std::ifstream in(P("out.bmp"), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        Result<Picture> picture = ReadPicture(bytes);
        EXPECT_TRUE(picture.ok()) << (picture.ok() ? "" : picture.error().reason);
        return picture.ok() ? picture.value() : Picture{};
    }

    fs::path m_dir;
};

struct Difference {
    double meanPerChannel = 1e9; // mean absolute difference of a colour channel, 0-255
    double farShare = 1;         // share of pixels with a channel off by more than 64
};

Difference Compare(const Picture& picture, const QImage& reference) {
    if (picture.nWidth != reference.width() || picture.nHeight != reference.height())
        return {};
    double sum = 0;
    std::size_t nFar = 0;
    for (int y = 0; y < picture.nHeight; ++y)
        for (int x = 0; x < picture.nWidth; ++x) {
            const QRgb a = picture.pixels[std::size_t(y) * picture.nWidth + x];
            const QRgb b = reference.pixel(x, y);
            const int d[] = {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))};
            sum += d[0] + d[1] + d[2];
            nFar += std::max({d[0], d[1], d[2]}) > 64;
        }
    const double n = double(picture.nWidth) * picture.nHeight;
    return {sum / (3 * n), double(nFar) / n};
}

TEST_F(PlanImportTool, TheSameDrawingFromEveryKindOfPlanGivesTheSamePlan) {
    ASSERT_TRUE(test::WritePdfFloor(P("one.pdf"), 1, 1));
    ASSERT_TRUE(test::WritePdfFloor(P("three.pdf"), 3, 2));
    test::WriteText(P("floor.svg"), test::SvgFloor());
    ASSERT_TRUE(test::WritePictureFloor(P("floor.tif"), "tiff"));
    ASSERT_TRUE(test::WritePictureFloor(P("floor.webp"), "webp"));
    const QImage reference = test::FloorPicture();
    // 600 x 450 points at 96 dpi and 800 x 600 SVG units at 96 dpi are 800 x 600 pixels.
    const struct {
        const char* plan;
        const char* options;
    } cases[] = {{"one.pdf", "--dpi 96"},
                 {"three.pdf", "--page 2 --dpi 96"},
                 {"floor.svg", "--dpi 96"},
                 {"floor.tif", ""},
                 {"floor.webp", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        const ToolResult made =
            RunTool("projection make " + P(c.plan) + " " + P("plan.qpf") + " " + c.options);
        ASSERT_EQ(made.status, 0) << made.Output();
        EXPECT_NE(made.out.find("plan.qpf: 800 x 600 picture"), std::string::npos) << made.out;
        const Difference diff = Compare(Decoded(P("plan.qpf")), reference);
        // Renderers differ only in how they shade the edges of lines.
        EXPECT_LT(diff.meanPerChannel, 2.0);
        EXPECT_LT(diff.farShare, 0.01);
    }
    // The comparison tells plans apart: the three-page PDF's cover is not the floor.
    ASSERT_EQ(
        RunTool("projection make " + P("three.pdf") + " " + P("cover.qpf") + " --dpi 96").status,
        0);
    const Difference cover = Compare(Decoded(P("cover.qpf")), reference);
    EXPECT_GT(cover.farShare, 0.1);
}

TEST_F(PlanImportTool, AVectorPlanGetsAbout4000PixelsOnItsLongSideAntialiasedOnWhite) {
    ASSERT_TRUE(test::WritePdfFloor(P("one.pdf"), 1, 1));
    const ToolResult made = RunTool("projection make " + P("one.pdf") + " " + P("plan.qpf"));
    ASSERT_EQ(made.status, 0) << made.Output();
    // 4000 pixels over 600 points (8 1/3 inches) is 480 dpi.
    EXPECT_NE(made.out.find("plan.qpf: 4000 x 3000 picture"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("; page 1 of 1 at 480 dpi"), std::string::npos) << made.out;
    const Picture picture = Decoded(P("plan.qpf"));
    ASSERT_EQ(picture.nWidth, 4000);
    EXPECT_EQ(picture.pixels[0], 0xFFFFFFFFu); // paper, not a transparent black
    // Antialiased: the diagonal wall's edges have shades between black and white.
    std::size_t nGrey = 0;
    for (int x = 200; x < 1400; ++x) {
        const QRgb p = picture.pixels[std::size_t(2200) * 4000 + x];
        nGrey += qRed(p) > 16 && qRed(p) < 240;
    }
    EXPECT_GE(nGrey, 2u);
}

TEST_F(PlanImportTool, PlansItCannotUseAreRefusedWithAMessageNamingTheFile) {
    ASSERT_TRUE(test::WritePdfFloor(P("three.pdf"), 3, 2));
    test::WriteText(P("locked.pdf"), test::EncryptedPdf());
    test::WriteText(P("empty.pdf"), test::PdfWithoutPages());
    test::WriteText(P("notes.pdf"), "minutes of the site meeting\n");
    test::WriteText(P("floor.svg"), test::SvgFloor());
    test::WriteText(P("broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    ASSERT_TRUE(test::WritePictureFloor(P("floor.tif"), "tiff"));
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {P("locked.pdf"), "Cannot read '" + P("locked.pdf") + "': the PDF is encrypted"},
        {P("empty.pdf"), "Cannot read '" + P("empty.pdf") + "': the PDF has no pages."},
        {P("notes.pdf"), "Cannot read '" + P("notes.pdf") + "': it is not a PDF file"},
        {P("three.pdf") + " --page 4",
         "Cannot read '" + P("three.pdf") + "': it has 3 pages; there is no page 4."},
        {P("broken.svg"), "Cannot read '" + P("broken.svg") + "': it is not an SVG drawing."},
        {P("floor.tif") + " --dpi 300", "Cannot read '" + P("floor.tif") + "': it is a picture"},
        {P("missing.pdf"), "Cannot open '" + P("missing.pdf") + "': No such file or directory."},
        // Too large for a projection: refused from the page size, before any drawing
        // (166667 x 125000 pixels would take 83 GB).
        {P("three.pdf") + " --page 2 --dpi 20000",
         "Page 2 of '" + P("three.pdf") +
             "' at 20000 dpi would be 166667 x 125000 pixels; a projection picture may be at "
             "most 65535 pixels wide or high; choose a lower resolution."},
        {P("three.pdf") + " --dpi 1700",
         "Page 1 of '" + P("three.pdf") +
             "' at 1700 dpi would be 14167 x 10625 pixels, more than the 134217728 pixels a "
             "projection picture may have; choose a lower resolution."},
        {P("floor.svg") + " --dpi 2000",
         "The drawing '" + P("floor.svg") + "' at 2000 dpi would be 16667 x 12500 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolResult made = RunTool("projection make " + c.args + " " + P("out.qpf"));
        EXPECT_EQ(made.status, 1);
        EXPECT_NE(made.err.find("wabrin-tool: " + c.message), std::string::npos) << made.err;
        EXPECT_FALSE(fs::exists(P("out.qpf")));
    }
}

TEST_F(PlanImportTool, UsageErrorsOfTheNewOptions) {
    for (const char* args : {"a.pdf b.qpf --page 0", "a.pdf b.qpf --page 1.5", "a.pdf b.qpf --dpi",
                             "a.pdf b.qpf --dpi -3", "a.pdf b.qpf --dpi x"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunTool(std::string("projection make ") + args).status, 2);
    }
}

} // namespace
} // namespace wabrin
