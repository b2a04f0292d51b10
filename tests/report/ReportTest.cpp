// The site report: written by wabrin-tool report from a small site project, read back
// with poppler's tools (pages, texts, a map page against the map the tool draws) and
// written twice to check that the bytes do not change.
#include "report/Report.h"
#include "PdfTools.h"
#include "coverage/GridCsv.h"
#include "coverage/MapArea.h"
#include "coverage/SurveyPoints.h"
#include "mapview/Legend.h"
#include "mapview/MapPicture.h"
#include "mapview/PlanWalls.h"
#include "mapview/ScaleBar.h"
#include "platform/Prompts.h"
#include "report/PdfDate.h"
#include "report/PlanImage.h"
#include "report/ReportPages.h"
#include "report/SiteFixture.h"
#include "site/SiteProject.h"
#include "tools/ToolRunner.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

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
    const QString pdf = Report(WriteSite(Dir(), shape), "report.pdf", "--country US");
    // Cover, contents, summary, then per floor: map, before map, before/after, tables.
    EXPECT_EQ(PdfPageCount(pdf), 3 + 2 * 4);
    // Spaces left out: how pdftotext spaces short labels is its own business.
    const QString text = PdfText(pdf).remove(' ');
    for (const char* expected :
         {"Site survey report", "Head office", "Ground floor", "Floor 1", "floor1.qpf",
          "0.0500 m per pixel",
          // the points' own dates, not the day of the run
          "2026-03-04", "2026-04-04",
          // legend, scale bar, tables, advice, comparison
          "peak, all channels", "-90", "-40", "dBm", "5 m", "Channel occupancy", "Median (dBm)",
          "Occupancy (%)", "Area (m²)", "Country: US",
          "2.4 GHz plan 1, 6, 11, best first:", "after against before", "after minus before",
          "better by >=3 dB", "no significant change"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected).remove(' '))) << expected;
}

// A survey of all 26 channels gives long advice lines: every word of every page lies
// inside the page's margins (it used to run off the right edge of the A4 page and lose
// the most occupied 5 GHz channels), and the last 5 GHz channel is there whole.
TEST_F(ReportTest, EveryTextLineLiesInsideThePageMargins) {
    SiteShape shape;
    shape.frequencies.clear();
    for (const int mhz :
         {2412, 2417, 2422, 2427, 2432, 2437, 2442, 2447, 2452, 2457, 2462, 2467, 2472,
          2484, 5180, 5200, 5220, 5240, 5260, 5280, 5300, 5320, 5745, 5765, 5785, 5805})
        shape.frequencies.push_back(static_cast<std::uint32_t>(mhz) * 20);
    shape.points = 12;
    const QString pdf = Report(WriteSite(Dir(), shape), "report.pdf", "--country US");
    const std::vector<PdfWord> words = PdfWords(pdf);
    const double margin = 15.0 / 25.4 * 72.0; // 15 mm in points
    for (const PdfWord& w : WordsOutsideMargins(words, margin))
        ADD_FAILURE() << "page " << w.page << ": " << w.text.toStdString() << " at " << w.xMin
                      << "," << w.yMin << "-" << w.xMax << "," << w.yMax;
    EXPECT_GT(words.size(), 200u);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("161: busy"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5 GHz 80 MHz blocks, best first:")));
}

TEST_F(ReportTest, AFloorWithoutScaleOrComparisonSaysSo) {
    SiteShape shape;
    shape.bBeforeAfter = false;
    shape.metresPerPixel.reset();
    const QString pdf = Report(WriteSite(Dir(), shape), "report.pdf", "--band 2.4");
    EXPECT_EQ(PdfPageCount(pdf), 3 + 2);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("No scale set"));
    EXPECT_TRUE(text.contains("scale not set"));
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

// The collector writes its reports on a thread of its own: the same bytes as on the main
// thread, progress in steps up to ReportSteps, and a report stopped by its progress
// leaves the target as it was.
TEST_F(ReportTest, OnAThreadOfItsOwnTheSameBytesAndAStoppedReportLeavesTheTarget) {
    const std::string project = WriteSite(Dir(), SiteShape{});
    const auto read = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const std::string here = (Dir() / "here.pdf").string();
    ASSERT_EQ(WriteSiteReport(project, ReportOptions{}, here).value(), ReportEnd::Written);

    const std::string there = (Dir() / "there.pdf").string();
    std::vector<int> steps;
    int nSteps = 0;
    ReportRun run;
    run.progress = [&](int done, int of) {
        steps.push_back(done);
        nSteps = of;
        return true;
    };
    std::optional<Result<ReportEnd>> written;
    std::thread([&] { written = WriteSiteReport(project, ReportOptions{}, there, run); }).join();
    ASSERT_TRUE(written && *written) << written->error().Text();
    ASSERT_EQ(written->value(), ReportEnd::Written);
    EXPECT_EQ(read(there), read(here));
    Result<SiteProject> site = ReadSiteProject(project);
    ASSERT_TRUE(site);
    EXPECT_EQ(nSteps, ReportSteps(site.value()));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps.back(), nSteps);

    const std::string old = (Dir() / "old.pdf").string();
    QFile file(QString::fromStdString(old));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("an earlier report");
    file.close();
    const auto nFiles = std::distance(std::filesystem::directory_iterator(Dir()), {});
    for (int stopAt : {1, nSteps}) {
        run.progress = [&](int done, int) { return done < stopAt; };
        const Result<ReportEnd> stopped = WriteSiteReport(project, ReportOptions{}, old, run);
        ASSERT_TRUE(stopped) << "a stop is no failure: " << stopped.error().Text();
        EXPECT_EQ(stopped.value(), ReportEnd::Stopped) << stopAt;
        EXPECT_EQ(read(old), QByteArray("an earlier report")) << stopAt;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), nFiles)
        << "no new file left beside the target";
}

// A report that cannot be written returns its failure, naming the file and the reason,
// and shows nothing itself: the tool prints it once, and the target stays as it was.
TEST_F(ReportTest, AFailureNamesTheFileAndItsReasonAndTheToolPrintsItOnce) {
    const std::string project = WriteSite(Dir(), SiteShape{});
    const std::string plan = (Dir() / "floor0.qpf").string();
    const std::string pdf = (Dir() / "report.pdf").string();
    const std::string noFolder = (Dir() / "no-such-folder" / "report.pdf").string();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string out;
        std::string subject;
    };
    const std::vector<Case> cases = {
        {"a missing floor plan", [&] { std::filesystem::rename(plan, plan + ".away"); }, pdf, plan},
        {"an output in a missing folder", [&] { std::filesystem::rename(plan + ".away", plan); },
         noFolder, noFolder},
    };
    for (const Case& c : cases) {
        c.arrange();
        CScriptedPrompts prompts;
        CPromptsScope scope(prompts);
        const Result<ReportEnd> written = WriteSiteReport(project, ReportOptions{}, c.out);
        ASSERT_FALSE(written) << c.what;
        EXPECT_EQ(written.error().subject, c.subject) << c.what;
        EXPECT_EQ(written.error().sysErr, ENOENT) << c.what;
        EXPECT_TRUE(prompts.m_messages.empty()) << c.what << ": shown by the report itself";
        EXPECT_FALSE(std::filesystem::exists(c.out)) << c.what;

        const ToolResult tool = RunTool("report " + project + " -o " + c.out);
        EXPECT_EQ(tool.status, 1) << c.what;
        // Once, in the same words (whatever else the environment has Qt say).
        const std::string line = "wabrin-tool: " + written.error().Text() + "\n";
        const std::size_t at = tool.err.find(line);
        EXPECT_NE(at, std::string::npos) << tool.err;
        EXPECT_EQ(tool.err.find(line, at + 1), std::string::npos) << tool.err;
        EXPECT_NE(line.find(std::strerror(ENOENT)), std::string::npos) << line;
    }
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

    // The map's page (after the cover, the contents and the summary) at the map's own
    // resolution; the map's place on it.
    const QImage page = RenderPdfPage(pdf, 4, CReportPages::kMapDpi);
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

// A floor's map reads its plan's walls as wabrin-tool map --projection does: the tool's grid
// is the map with the walls, and the floor's covered area is that map's, not the one of a
// map by distance alone.
TEST_F(ReportTest, AFloorIsMappedWithItsPlansWallsAsTheToolMapsIt) {
    SiteShape shape;
    shape.bBeforeAfter = false;
    shape.wallPixels = 9; // thick enough to be walls
    shape.wallLossDb = 10;
    shape.points = 80;
    const std::string project = WriteSite(Dir(), shape);
    const QString pdf = Report(project, "report.pdf", "--method model");
    const std::string survey = (Dir() / "floor0.wsd").string();
    const std::string plan = (Dir() / "floor0.qpf").string();
    const std::string csv = (Dir() / "map.csv").string();
    const ToolResult map = RunTool("map " + survey + " --projection " + plan +
                                   " --metres-per-pixel 0.05 --method model -o " + csv);
    ASSERT_EQ(map.status, 0) << map.Output();

    MapSettings settings;
    settings.metresPerPixel = 0.05;
    settings.method = MapMethod::Model;
    std::vector<PointSample> points;
    ASSERT_TRUE(
        ReadPointSamples(survey, settings.metric, settings.selection, settings.threshold, points));
    const Result<QImage> picture = ReadPlan(plan);
    ASSERT_TRUE(picture);
    const int width = shape.width, height = shape.height;
    const CMapModel walled =
        MapGridOnPlan(points, settings, width, height, WallsOfPlan(picture.value()));
    const CMapModel open = MapGridOnPlan(points, settings, width, height);
    const Result<std::vector<double>> tool = ReadGridCsv(csv, walled.Size());
    ASSERT_TRUE(tool);
    ASSERT_EQ(tool->size(), walled.Values().size());
    for (std::size_t k = 0; k < tool->size(); ++k) {
        if (std::isnan(walled.Values()[k])) {
            EXPECT_TRUE(std::isnan(tool.value()[k])) << k;
        } else {
            ASSERT_NEAR(tool.value()[k], walled.Values()[k], 5e-5) << k;
        }
    }

    // The covered-area table's rows where the floor is partly covered.
    const auto rows = [&](const CMapModel& model) {
        QStringList lines;
        for (const double level : {-50.0, -60.0})
            lines << QString::fromStdString(
                Fixed(level, 0) + " dBm " +
                Fixed(CoveredAreaOf(model.Values(), model.Size(), level, width, height).Percent(),
                      1) +
                " %");
        return lines;
    };
    ASSERT_NE(rows(walled), rows(open)) << "the walls change the floor's figures";
    const QString text = PdfText(pdf).simplified();
    for (const QString& row : rows(walled))
        EXPECT_TRUE(text.contains(row)) << row.toStdString() << "\n" << text.toStdString();
    for (const QString& row : rows(open)) {
        if (!rows(walled).contains(row)) {
            EXPECT_FALSE(text.contains(row)) << row.toStdString();
        }
    }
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
