// What the plan import finds out about a plan before drawing it, and how it draws one.
#include "planimport/PlanFixtures.h"

#include "planimport/PlanImport.h"
#include "planimport/PlanSource.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the system temp directory, named from the process id and the
// test's name, so concurrent test processes and successive tests never share files; TearDown
// deletes the folder and everything in it.
class PlanSource : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("wabrin-plan-source-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // P turns a bare file name into a path inside this test's folder; every fixture file and
    // output below goes through it.
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(PlanSource, KindPagesAndDefaultResolution) {
    ASSERT_TRUE(test::WritePdfFloor(P("three.pdf"), 3, 2));
    test::WriteText(P("floor.svg"), test::SvgFloor());
    ASSERT_TRUE(test::WritePictureFloor(P("floor.tif"), "tiff"));
    // A PDF saved under another name is still a PDF.
    fs::copy_file(P("three.pdf"), P("plan.dat"));

    const Result<PlanFacts> pdf = ExaminePlan(P("three.pdf"), 3);
    ASSERT_TRUE(pdf.ok()) << pdf.error().Text();
    EXPECT_EQ(pdf->kind, PlanKind::Pdf);
    EXPECT_EQ(pdf->nPages, 3);
    // 600 points is 600 / 72 = 8 1/3 inches, and 4000 / (8 1/3) = 480.
    EXPECT_EQ(pdf->defaultDpi, 480); // 4000 pixels over 600 points
    // Only the contents can identify this copy, since the .dat name says nothing about the format.
    const Result<PlanFacts> renamed = ExaminePlan(P("plan.dat"));
    ASSERT_TRUE(renamed.ok()) << renamed.error().Text();
    EXPECT_EQ(renamed->kind, PlanKind::Pdf);

    const Result<PlanFacts> svg = ExaminePlan(P("floor.svg"));
    ASSERT_TRUE(svg.ok()) << svg.error().Text();
    EXPECT_EQ(svg->kind, PlanKind::Svg);
    EXPECT_EQ(svg->defaultDpi, 480); // 4000 pixels over 800 units of 1/96 inch

    const Result<PlanFacts> tiff = ExaminePlan(P("floor.tif"));
    ASSERT_TRUE(tiff.ok()) << tiff.error().Text();
    EXPECT_EQ(tiff->kind, PlanKind::Picture);
    EXPECT_EQ(tiff->nPages, 1);
    // A picture plan reports 0 as its default resolution; the tool refuses --dpi for a TIFF, so
    // its pixels are used as they are.
    EXPECT_EQ(tiff->defaultDpi, 0);
}

TEST_F(PlanSource, AnA4PageAtItsDefaultResolutionStaysNear4000Pixels) {
    QPdfWriter writer(QString::fromStdString(P("a4.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    // The temporary QPainter is destroyed at the end of this statement, which ends painting and
    // completes the PDF before ExaminePlan reads it.
    QPainter(&writer).drawLine(0, 0, 100, 100);
    const Result<PlanFacts> facts = ExaminePlan(P("a4.pdf"));
    ASSERT_TRUE(facts.ok()) << facts.error().Text();
    // 842 points is about 11.69 inches, and 4000 / 11.69 rounds down to 342.
    EXPECT_EQ(facts->defaultDpi, 342); // 842 points long
    double dpi = 0;
    // DrawPlan is given no options, so it uses the default resolution and reports it through the
    // pointer.
    const Result<QImage> drawn = DrawPlan(P("a4.pdf"), {}, &dpi);
    ASSERT_TRUE(drawn.ok()) << drawn.error().Text();
    EXPECT_EQ(dpi, 342);
    EXPECT_NEAR(drawn->width(), 4000, 2);
    // At 342 dpi the 841.89 x 595.28 point page gives about 3999 x 2828 pixels, so each side is
    // allowed a small rounding slack.
    EXPECT_NEAR(drawn->height(), 2828, 2);
}

TEST_F(PlanSource, TransparentPartsOfAPicturePlanAreWhitePaper) {
    QImage plan(60, 40, QImage::Format_ARGB32);
    plan.fill(Qt::transparent);
    QPainter(&plan).fillRect(10, 10, 20, 5, Qt::black);
    ASSERT_TRUE(plan.save(QString::fromStdString(P("plan.png"))));
    const Result<QImage> drawn = DrawPlan(P("plan.png"), {});
    ASSERT_TRUE(drawn.ok()) << drawn.error().Text();
    EXPECT_EQ(drawn->format(), QImage::Format_RGB32);
    // (0, 0) lies outside the black rectangle, which covers x 10 to 29 and y 10 to 14; (15, 12)
    // lies inside it.
    EXPECT_EQ(drawn->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(drawn->pixel(15, 12), qRgb(0, 0, 0));
}

// Only the last extension is replaced: "ground.plan.svg" keeps ".plan", a name with no extension
// has .qpf appended, and spaces in the name are kept.
TEST(PlanImport, TheProjectionGoesBesideThePlan) {
    EXPECT_EQ(ProjectionPathFor("/site/floor 2.pdf"), "/site/floor 2.qpf");
    EXPECT_EQ(ProjectionPathFor("/site/ground.plan.svg"), "/site/ground.plan.qpf");
    EXPECT_EQ(ProjectionPathFor("/site/basement"), "/site/basement.qpf");
}

} // namespace
} // namespace wabrin
