// The site report: written by wabrin-tool report from a small site project, read back
// with poppler's tools (pages, texts, a map page against the map the tool draws) and
// written twice to check that the bytes do not change.
#include "PdfTools.h"
#include "mapview/Legend.h"
#include "mapview/MapPicture.h"
#include "mapview/ScaleBar.h"
#include "report/PdfDate.h"
#include "report/ReportPages.h"
#include "report/SiteFixture.h"
#include "tools/ToolRunner.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace wabrin::test {
namespace {

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::filesystem::path Dir() const { return m_dir.path().toStdString(); }
    QString Report(const std::string& project, const std::string& name,
                   const std::string& options = {}) {
        const std::string pdf = (Dir() / name).string();
        const ToolResult result = RunTool("report " + project + " -o " + pdf + " " + options);
        EXPECT_EQ(result.status, 0) << result.Output();
        return QString::fromStdString(pdf);
    }
    QTemporaryDir m_dir;
};

TEST_F(ReportTest, CoverFloorsTablesAndComparisonAreAllThere) {
    SiteShape shape;
    shape.floors = 2;
    const QString pdf = Report(WriteSite(Dir(), shape), "report.pdf");
    // Cover, then per floor: map, tables, before/after.
    EXPECT_EQ(PdfPageCount(pdf), 1 + 2 * 3);
    // Spaces left out: how pdftotext spaces short labels is its own business.
    const QString text = PdfText(pdf).remove(' ');
    for (const char* expected :
         {"Site report: Head office", "Ground floor", "Floor 1", "floor1.qpf", "0.0500 m per pixel",
          // the points' own dates, not the day of the run
          "2026-03-04", "2026-04-04",
          // legend, scale bar, tables, advice, comparison
          "peak, all channels", "-90", "-40", "dBm", "5 m", "Channel occupancy", "Median (dBm)",
          "Occupancy (%)", "Area (m²)", "2.4 GHz plan:", "after against before",
          "after minus before", "better by >=3 dB"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).remove(' '))) << expected;
}

TEST_F(ReportTest, AFloorWithoutScaleOrComparisonSaysSo) {
    SiteShape shape;
    shape.bBeforeAfter = false;
    shape.metresPerPixel.reset();
    const QString pdf = Report(WriteSite(Dir(), shape), "report.pdf", "--band 2.4");
    EXPECT_EQ(PdfPageCount(pdf), 1 + 2);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("No scale set"));
    EXPECT_TRUE(text.contains("scale: not set"));
    EXPECT_TRUE(text.contains("peak, 2.4 GHz"));
    EXPECT_FALSE(text.contains("against"));
}

TEST_F(ReportTest, AnOccupancyMapHasABusyAreaTableAndItsComparisonIsInPoints) {
    const QString pdf = Report(WriteSite(Dir(), SiteShape{}), "report.pdf", "--metric occupancy");
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Busy area (occupancy, all channels)")) << text.toStdString();
    EXPECT_TRUE(text.contains("Busy at or above"));
    EXPECT_TRUE(text.contains("Share of mapped"));
    EXPECT_FALSE(text.contains("Covered area"));
    EXPECT_FALSE(text.contains("-85 %")) << "no power levels for occupancy";
    EXPECT_TRUE(text.contains("better by >=10 pp"));
    EXPECT_FALSE(text.contains("better by >=3 dB"));
}

TEST_F(ReportTest, TheSameProjectGivesTheSameBytes) {
    const std::string project = WriteSite(Dir(), SiteShape{});
    // Several runs: the writer's font order once depended on the process's hash seed.
    QByteArray bytes;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) {
        QFile file(Report(project, name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray run = file.readAll();
        if (bytes.isEmpty())
            bytes = run;
        EXPECT_EQ(run, bytes) << name;
    }
    // Stamped with the newest point's time (2026-04-04, the last point at 09:00:39).
    EXPECT_TRUE(bytes.contains("/CreationDate (D:20260404090039")) << bytes.left(400).toStdString();
}

TEST_F(ReportTest, TheMapPageShowsTheMapTheToolDraws) {
    SiteShape shape;
    shape.bBeforeAfter = false;
    const std::string project = WriteSite(Dir(), shape);
    const QString pdf = Report(project, "report.pdf");
    const std::string png = (Dir() / "map.png").string();
    const ToolResult map =
        RunTool("map " + (Dir() / "floor0.wsd").string() + " --projection " +
                (Dir() / "floor0.qpf").string() + " --metres-per-pixel 0.05 -o " + png);
    ASSERT_EQ(map.status, 0) << map.Output();

    // Page 2 at the map's own resolution; the map's place on it.
    const QImage page = RenderPdfPage(pdf, 2, CReportPages::kMapDpi);
    ASSERT_FALSE(page.isNull());
    const QPoint origin = CReportPages::Layout().paintRectPixels(CReportPages::kMapDpi).topLeft();
    const QRect place = CReportPages::MapPlace(QSize(shape.width, shape.height));
    const int k = CReportPages::kDpi / CReportPages::kMapDpi;
    const QRect onPage(origin + place.topLeft() / k, place.size() / k);
    // The top two thirds: the tool draws its legend into the bottom left of its picture.
    const QRect upper(4, 4, onPage.width() - 8, onPage.height() * 2 / 3);
    const QImage printed = page.copy(onPage).copy(upper);
    const QImage drawn = QImage(QString::fromStdString(png))
                             .scaled(onPage.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .copy(upper);
    EXPECT_LT(MeanDifference(printed, drawn), 10.0);
    // A map of another survey does not pass for this one.
    QImage blank(printed.size(), QImage::Format_RGB32);
    blank.fill(QColor(0xf4, 0xf4, 0xf4));
    EXPECT_GT(MeanDifference(blank, drawn), 20.0);
}

// Each part of a map picture sets the pen and brush it draws with: what a painter held
// before (a marker's colours) never shows in them.
TEST(ReportParts, TheScaleBarLegendAndPointsSetTheirOwnPenAndBrush) {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        dc.setPen(QPen(QColor(0, 255, 0), 3));
        dc.setBrush(QColor(255, 0, 0));
        PaintScaleBar(dc, ScaleBarShape{10, 100}, QPoint(10, 60));
        PaintLegend(dc, QRect(10, 80, 300, 60), CColourScale(), "peak, all channels", "dBm",
                    LegendStyle{});
        PaintPoints(dc, QRect(0, 150, 320, 50), QSize(320, 50), {{100, 20, -60.0, 0}}, 6, 1);
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_NE(p, qRgb(255, 0, 0)) << x << "," << y;
            ASSERT_NE(p, qRgb(0, 255, 0)) << x << "," << y;
        }
    EXPECT_EQ(image.pixel(12, 58), qRgb(255, 255, 255)) << "the scale bar's box is white";
    EXPECT_EQ(image.pixel(100, 170), qRgb(255, 255, 255)) << "a point's dot is white";
}

TEST(ReportParts, TheCreationDateIsReplacedInPlace) {
    for (const char* stamp : {"20261215112110Z", "20261215112110+01'00'"}) {
        QByteArray pdf = QByteArray("1 0 obj\n<<\n/CreationDate (D:") + stamp + ")\n>>\nxref";
        const qsizetype size = pdf.size();
        ASSERT_TRUE(SetPdfCreationDate(pdf, 2026, 4, 4, 9, 0, 39)) << stamp;
        EXPECT_EQ(pdf.size(), size);
        EXPECT_TRUE(pdf.contains("(D:20260404090039")) << pdf.toStdString();
    }
    QByteArray none("no date here");
    EXPECT_FALSE(SetPdfCreationDate(none, 2026, 1, 1, 0, 0, 0));
}

} // namespace
} // namespace wabrin::test
