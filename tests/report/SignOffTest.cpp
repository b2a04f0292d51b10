// The report as a client signs it off: the project's details on the cover, the contents
// and page numbers that agree, a summary whose figures are those of the floor pages and of
// `survey stats`, the requirement's pass or fail, the notes, and a project without any of
// the details that still reads soundly. Read back with poppler's tools.
#include "PdfTools.h"
#include "report/FloorFacts.h"
#include "report/SiteFixture.h"
#include "site/SiteProject.h"
#include "tools/ToolRunner.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace wabrin::test {
namespace {

// 15 mm in PDF points: 15 / 25.4 inches times 72 points an inch, about 42.5. WordsOutsideMargins
// reports any word whose box crosses that margin.
constexpr double kMarginPoints = 15.0 / 25.4 * 72.0; // 15 mm

// Each test gets its own temporary directory. It holds the site project, its plans and surveys,
// the art folder and the report, so tests never see each other's files.
class SignOffTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::filesystem::path Dir() const { return m_dir.path().toStdString(); }

    // The fixture's site with the details a client's report has.
    std::string DetailedSite(SiteShape shape = {}) {
        // Always two floors, whatever shape is passed in. The contents test counts pages for two
        // floors, and the summary test looks up rows for "Ground floor" and "Floor 1".
        shape.floors = 2;
        const std::string path = WriteSite(Dir(), shape);
        // The fixture's project is read back, given the details, and written over itself. value()
        // assumes the read succeeds.
        SiteProject project = ReadSiteProject(path).value();
        project.client = "Acme Ltd";
        project.siteAddress = "1 High Street\nLeeds LS1 1AA";
        project.company = "North Survey Co";
        project.surveyor = "J. Doe";
        project.logo = "art/logo.png";
        // A level of -60 dBm over 95 % of the mapped area. The summary test judges shares against
        // 95.0 and reads the -60 dBm row of the channels page, so these numbers must stay in step
        // with it.
        project.requirement = SiteRequirement{-60, 95};
        project.notes = "Surveyed with the building empty.";
        project.floors[0].notes = "Kitchen closed for works.";
        // surveys[1] is floor 0's after survey (floor0-after.wsd). Its equipment pair gives the
        // cover's firmware and serial number, and point 3's note shows on the ground floor's notes
        // page.
        SiteSurvey& after = project.floors[0].surveys[1];
        after.equipment = {{"2.41", "WB104729"}};
        SetPointNote(after, 3, "Door to the server room shut");
        // The logo path is relative to the project's folder, so art/ must exist before the picture
        // is saved there. It is a solid navy picture so the cover test can find its colour.
        std::filesystem::create_directories(Dir() / "art");
        QImage logo(240, 80, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 128));
        EXPECT_TRUE(logo.save(QString::fromStdString((Dir() / "art/logo.png").string())));
        // EXPECT rather than ASSERT, because the helper returns a value. A failed write is
        // reported, and the test goes on with the path.
        EXPECT_TRUE(WriteSiteProject(path, project).ok());
        return path;
    }

    // Every call writes report.pdf in the same folder, so a second call replaces the first. The
    // fixed --date puts a known report date on the cover rather than the day of the run.
    QString Report(const std::string& project, const std::string& options = {}) {
        const std::string pdf = (Dir() / "report.pdf").string();
        const ToolResult result =
            RunTool("report " + project + " -o " + pdf + " --date 2026-04-07 " + options);
        // EXPECT, so the path is returned even when the tool fails. Reading the missing PDF
        // afterwards then fails the test.
        EXPECT_EQ(result.status, 0) << result.Output();
        return QString::fromStdString(pdf);
    }

    QTemporaryDir m_dir;
};

// The first line of a page's text that is not empty.
QString FirstLine(const QString& page) {
    // Lines are trimmed, and a page with only blank lines gives an empty string. PageOf uses this
    // line as the page's title.
    for (const QString& line : page.split(u'\n'))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

// The page whose first line is title; 0 for none.
int PageOf(const std::vector<QString>& pages, const QString& title) {
    // The number is 1-based, like the "Page %1 of %2" footers and the contents' numbers. When two
    // pages share a title, the first one wins.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (FirstLine(pages[i]) == title)
            return static_cast<int>(i) + 1;
    return 0;
}

// The cells of a row of a -layout table: runs of text apart by two spaces or more.
QStringList Cells(const QString& line) {
    // pdftotext -layout keeps columns apart with runs of spaces. Splitting on two or more keeps a
    // single-spaced cell such as "Ground floor" or "96.3 %" whole. For example, "Ground floor
    // after   12" gives three cells.
    return line.trimmed().split(QRegularExpression(QStringLiteral(" {2,}")), Qt::SkipEmptyParts);
}

// The row of the page that starts with first.
QStringList Row(const QString& page, const QString& first) {
    for (const QString& line : page.split(u'\n'))
        if (line.trimmed().startsWith(first + QStringLiteral("  ")))
            return Cells(line);
    return {};
}

TEST_F(SignOffTest, TheCoverNamesTheProjectClientSiteCompanySurveyorPeriodEquipmentAndChannels) {
    const QString pdf = Report(DetailedSite());
    const std::vector<QString> pages = PdfPageTexts(pdf);
    ASSERT_FALSE(pages.empty());
    const QString cover = pages[0];
    for (const char* expected :
         {"Site survey report", "Head office", "Client: Acme Ltd", "Site address: 1 High Street",
          "Leeds LS1 1AA", "Surveyed by: North Survey Co", "Surveyor: J. Doe",
          "Report date: 2026-04-07",
          // the points' own times: the before surveys in March, the after ones in April
          "Survey period: 2026-03-04 09:00 to 2026-04-04 09:00",
          "Equipment: receiver board, firmware 2.41, serial number WB104729",
          "Channels swept: 1, 6, 11", "Coverage requirement: -60 dBm over 95 % of the mapped area"})
        EXPECT_TRUE(cover.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << cover.toStdString();
    // The logo in the top left corner, in its own colour (near it: the writer may compress).
    const QImage page = RenderPdfPage(pdf, 1, 30);
    ASSERT_FALSE(page.isNull());
    int navy = 0;
    for (int y = 0; y < page.height() / 4; ++y)
        for (int x = 0; x < page.width() / 3; ++x)
            navy += qRed(page.pixel(x, y)) < 40 && qGreen(page.pixel(x, y)) < 40 &&
                    std::abs(qBlue(page.pixel(x, y)) - 128) < 40;
    EXPECT_GT(navy, 100);
}

TEST_F(SignOffTest, TheContentsAndThePageNumbersAgree) {
    const QString pdf = Report(DetailedSite());
    const std::vector<QString> pages = PdfPageTexts(pdf);
    const int nPages = PdfPageCount(pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), nPages);
    for (int i = 1; i <= nPages; ++i)
        EXPECT_TRUE(pages[static_cast<std::size_t>(i - 1)].contains(
            QStringLiteral("Page %1 of %2").arg(i).arg(nPages)))
            << i;
    ASSERT_EQ(FirstLine(pages[1]), QStringLiteral("Contents"));
    // A title starting with a non-space, then dot leaders ". . .", then the page number at the
    // line's end. For example, "Summary . . . . 3" captures "Summary" and 3. Lines without
    // leaders, such as the heading "Contents", do not match.
    const QRegularExpression entry(QStringLiteral(R"(^(\S.*?)\s*(?:\. )+\.?\s*(\d+)$)"));
    std::vector<int> listed;
    for (const QString& line : pages[1].split(u'\n')) {
        const QRegularExpressionMatch m = entry.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const int target = m.captured(2).toInt();
        ASSERT_GE(target, 1);
        ASSERT_LE(target, nPages);
        // The title the contents give must be the first line of the page it points to.
        EXPECT_EQ(FirstLine(pages[static_cast<std::size_t>(target - 1)]), m.captured(1))
            << "page " << target;
        listed.push_back(target);
    }
    // Every section after the contents is listed, in page order; 2 floors of 6 and 5 pages.
    ASSERT_EQ(listed.size(), 1u + 6 + 5);
    // The summary comes on page 3, after the cover and the contents. The last entry must point at
    // the last page, so no unlisted page follows it.
    EXPECT_EQ(listed.front(), 3);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(listed.back(), nPages);
}

// The summary's figures are those of each floor's own pages, and its points those that
// `survey stats` lists for the survey mapped.
TEST_F(SignOffTest, TheSummaryAgreesWithTheFloorPagesAndSurveyStats) {
    const std::string project = DetailedSite();
    const std::vector<QString> pages = PdfPageTexts(Report(project));
    const int summary = PageOf(pages, QStringLiteral("Summary"));
    ASSERT_GT(summary, 0);
    const QString& text = pages[static_cast<std::size_t>(summary - 1)];
    // The summary maps each floor's after survey, so its point count is checked against that file.
    for (const auto& [floor, file] : {std::pair{"Ground floor", "floor0-after.wsd"},
                                      std::pair{"Floor 1", "floor1-after.wsd"}}) {
        SCOPED_TRACE(floor);
        // Floor, survey, points, mapped area, share, verdict, channels.
        const QStringList row = Row(text, QString::fromUtf8(floor));
        // Seven cells: row[2] is the points, row[3] the mapped area, row[4] the share and row[5]
        // the verdict.
        ASSERT_EQ(row.size(), 7) << row.join(u'|').toStdString();
        const QString share = row[4];
        const QString verdict = row[5];
        EXPECT_TRUE(share.endsWith(QStringLiteral(" %")));
        // chopped(2) strips the " %". For example, "96.3 %" gives 96.3, which is at least 95, so
        // the verdict must read "pass". Below 95 it must read "FAIL" in capitals.
        EXPECT_EQ(verdict, share.chopped(2).toDouble() >= 95.0 ? QStringLiteral("pass")
                                                               : QStringLiteral("FAIL"));

        // The requirement's page says the same share, verdict and mapped area.
        const int requirement =
            PageOf(pages, QString::fromUtf8(floor) + QStringLiteral(": coverage requirement"));
        ASSERT_GT(requirement, 0);
        // simplified() joins wrapped lines with single spaces, so a sentence broken over two lines
        // still matches.
        const QString page =
            pages[static_cast<std::size_t>(requirement - 1)].simplified(); // lines joined
        EXPECT_TRUE(
            page.contains(QStringLiteral("Met on %1 of the mapped area: %2.").arg(share, verdict)))
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("of the %1 mapped").arg(row[3])))
            << page.toStdString();

        // The channels page's covered area at the requirement's level is the same share.
        const int channels =
            PageOf(pages, QString::fromUtf8(floor) + QStringLiteral(": channels and coverage"));
        ASSERT_GT(channels, 0);
        // -60 is the requirement's level. The share follows that row's label, as in "-60 dBm
        // 96.3 %".
        const QRegularExpression covered(QStringLiteral(R"(-60 dBm\s+([0-9.]+ %))"));
        const QRegularExpressionMatch m =
            covered.match(pages[static_cast<std::size_t>(channels - 1)]);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1), share);

        // The points: the live points survey stats lists.
        const ToolResult stats = RunTool("survey stats " + (Dir() / file).string());
        ASSERT_EQ(stats.status, 0) << stats.Output();
        std::set<std::string> live;
        std::istringstream csv(stats.out);
        std::string line;
        // The header is skipped. In each later row the fourth field is the deleted flag, and only
        // rows where it is "0" count as live. Shorter lines are ignored.
        std::getline(csv, line); // the header: point,x,y,deleted,...
        while (std::getline(csv, line)) {
            std::vector<std::string> fields;
            std::stringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');)
                fields.push_back(cell);
            if (fields.size() > 3 && fields[3] == "0")
                live.insert(fields[0]);
        }
        EXPECT_EQ(row[2].toStdString(), std::to_string(live.size()));
    }
}

TEST_F(SignOffTest, AProjectWithoutItsDetailsReadsSoundlyWithoutEmptyLabels) {
    const QString pdf = Report(WriteSite(Dir(), SiteShape{}));
    const std::vector<QString> pages = PdfPageTexts(pdf);
    ASSERT_FALSE(pages.empty());
    for (std::size_t i = 0; i < pages.size(); ++i)
        for (const QString& line : pages[i].split(u'\n')) {
            const QString trimmed = line.trimmed();
            // A trailing colon, or a colon followed by two spaces, would be a label printed with
            // an empty value.
            EXPECT_FALSE(trimmed.endsWith(u':'))
                << "page " << i + 1 << ": " << trimmed.toStdString();
            EXPECT_FALSE(trimmed.contains(QStringLiteral(":  "))) << trimmed.toStdString();
        }
    const QString cover = pages[0];
    for (const char* absent : {"Client", "Site address", "Surveyed by", "Surveyor:"})
        EXPECT_FALSE(cover.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(cover.contains(QStringLiteral("Coverage requirement: none set in the project")));
    EXPECT_TRUE(cover.contains(QStringLiteral("firmware and serial number not recorded")));
    const QString all = PdfText(pdf);
    EXPECT_TRUE(all.contains(QStringLiteral("No coverage requirement is set in the project")));
    // With no requirement, nothing can fail. No page title may end in "coverage requirement", so
    // no requirement pages are written.
    EXPECT_FALSE(all.contains(QStringLiteral("FAIL")));
    EXPECT_FALSE(all.contains(QStringLiteral("coverage requirement\n")));
    EXPECT_TRUE(WordsOutsideMargins(PdfWords(pdf), kMarginPoints).empty());
}

TEST_F(SignOffTest, LongDetailsAndNotesStayInsideTheMargins) {
    const std::string path = DetailedSite();
    SiteProject project = ReadSiteProject(path).value();
    std::string longText;
    // Each copy of the long text is 2990 characters: ten parts of 49 characters and fifty of 50.
    // Each copy is 420 words.
    for (int i = 0; i < 60; ++i)
        longText += "Access point " + std::to_string(i) + " above the corridor ceiling tiles; ";
    project.siteAddress = "Unit 4, " + longText;
    project.notes = longText + "\n" + longText;
    project.floors[1].notes = longText;
    for (int point = 0; point < 40; ++point)
        SetPointNote(project.floors[1].surveys[0], point, longText.substr(0, 200));
    ASSERT_TRUE(WriteSiteProject(path, project).ok());
    const QString pdf = Report(path);
    const std::vector<PdfWord> words = PdfWords(pdf);
    // More than 2000 words shows the long texts reached the PDF rather than being cut off; the
    // address, notes and floor notes alone hold four copies, 1680 words.
    EXPECT_GT(words.size(), 2000u);
    for (const PdfWord& w : WordsOutsideMargins(words, kMarginPoints))
        ADD_FAILURE() << "page " << w.page << ": " << w.text.toStdString() << " at " << w.xMin
                      << "," << w.yMin << "-" << w.xMax << "," << w.yMax;
}

TEST_F(SignOffTest, TheFloorsNotesPageHasItsNotesAndThePointsWithTheirPositions) {
    const std::string project = DetailedSite();
    const std::vector<QString> pages = PdfPageTexts(Report(project));
    const int notes = PageOf(pages, QStringLiteral("Ground floor: notes"));
    ASSERT_GT(notes, 0);
    const QString page = pages[static_cast<std::size_t>(notes - 1)];
    EXPECT_TRUE(page.contains(QStringLiteral("Kitchen closed for works.")));
    EXPECT_TRUE(page.contains(QStringLiteral("Points of after (floor0-after.wsd)")));
    // Where point 3 lies, as survey info gives it.
    const ToolResult info = RunTool("survey info --json " + (Dir() / "floor0-after.wsd").string());
    ASSERT_EQ(info.status, 0) << info.Output();
    const QJsonObject point = QJsonDocument::fromJson(QByteArray::fromStdString(info.out))
                                  .object()[QStringLiteral("points")]
                                  .toArray()[3]
                                  .toObject();
    EXPECT_TRUE(page.contains(QStringLiteral("Point 3 (x %1, y %2): Door to the server room shut")
                                  .arg(point[QStringLiteral("x")].toInt())
                                  .arg(point[QStringLiteral("y")].toInt())))
        << page.toStdString();
    // PageOf returns 0: floor 1 has no notes, so it gets no notes page.
    EXPECT_EQ(PageOf(pages, QStringLiteral("Floor 1: notes")), 0) << "a floor without notes";
}

TEST_F(SignOffTest, BothBandsGetMapsAndChosenChannelsTheirOwnOrSayTheyWereNotMeasured) {
    SiteShape shape;
    // Frequencies are stored as MHz times 20. For example, 2412 MHz times 20 is 48240, which is
    // channel 1, and 5180 MHz times 20 is 103600, which is channel 36.
    shape.frequencies = {48240, 48740, 103600, 104000}; // channels 1, 6, 36, 40
    // Channel 6 was swept and channel 2 was not. Each still gets its own map page, and the
    // unmeasured one says so.
    const QString pdf = Report(DetailedSite(shape), "--channel-maps 6,2");
    const std::vector<QString> pages = PdfPageTexts(pdf);
    for (const char* title : {"Ground floor: peak, 2.4 GHz, after (floor0-after.wsd)",
                              "Ground floor: peak, 5 GHz, after (floor0-after.wsd)",
                              "Ground floor: peak, channel 6, after (floor0-after.wsd)",
                              "Ground floor: peak, channel 2, after (floor0-after.wsd)"})
        EXPECT_GT(PageOf(pages, QString::fromUtf8(title)), 0) << title;
    const int two =
        PageOf(pages, QStringLiteral("Ground floor: peak, channel 2, after (floor0-after.wsd)"));
    ASSERT_GT(two, 0);
    EXPECT_TRUE(pages[static_cast<std::size_t>(two - 1)].contains(
        QStringLiteral("Channel 2 was not measured in after (floor0-after.wsd).")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Channels swept: 1, 6, 36, 40")));
}

// The project names its files by paths ("plans/../data/floor0.qpf"); the report names
// them by their file names.
TEST_F(SignOffTest, FilesAreNamedByTheirNamesNotByTheProjectsPaths) {
    const std::string path = WriteSite(Dir(), SiteShape{});
    std::filesystem::create_directories(Dir() / "data");
    // plans/ must exist: the path plans/../data/ only resolves through a folder that is there.
    std::filesystem::create_directories(Dir() / "plans");
    SiteProject project = ReadSiteProject(path).value();
    for (SiteFloor& floor : project.floors) {
        std::filesystem::rename(Dir() / floor.projection, Dir() / "data" / floor.projection);
        floor.projection = "plans/../data/" + floor.projection;
        for (SiteSurvey& survey : floor.surveys) {
            std::filesystem::rename(Dir() / survey.path, Dir() / "data" / survey.path);
            survey.path = "plans/../data/" + survey.path;
        }
    }
    ASSERT_TRUE(WriteSiteProject(path, project).ok());
    const QString text = PdfText(Report(path));
    EXPECT_FALSE(text.contains(QStringLiteral("data/"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("plan floor0.qpf;")));
    EXPECT_TRUE(text.contains(QStringLiteral("after (floor0-after.wsd)")));
}

TEST_F(SignOffTest, ALogoThatIsNotAPictureStopsTheReportNamingIt) {
    const std::string project = DetailedSite();
    { std::ofstream(Dir() / "art/logo.png") << "not a picture"; }
    const std::string pdf = (Dir() / "report.pdf").string();
    const ToolResult result = RunTool("report " + project + " -o " + pdf);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("logo.png"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("not a picture the report can show"), std::string::npos)
        << result.err;
    // A failed logo leaves no PDF behind.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(SignOffTest, AReportDateMustBeADay) {
    const std::string project = WriteSite(Dir(), SiteShape{});
    // Three bad dates: month 13, words, and an unpadded month and day. Each ends with status 2 and
    // the usage message, where the failures above end with 1.
    for (const char* date : {"2026-13-01", "7 April", "2026-4-7"}) {
        const ToolResult result = RunTool("report " + project + " -o " +
                                          (Dir() / "r.pdf").string() + " --date '" + date + "'");
        EXPECT_EQ(result.status, 2) << date;
        EXPECT_NE(result.err.find("--date needs a day as YYYY-MM-DD"), std::string::npos);
    }
}

// A requirement is met on the share as printed: 94.96 % prints 95.0 % and meets 95 %.
TEST(Requirement, IsJudgedOnTheShareAsPrinted) {
    // The share is rounded to one decimal, as printed, before it is compared. 9496 of 10000 is
    // 94.96 %, which prints as 95.0 and passes 95. 9494 is 94.94 %, which prints as 94.9 and
    // fails. Nothing mapped gives NoData rather than a verdict.
    const struct {
        double covered, mapped, required;
        RequirementVerdict verdict;
    } cases[] = {
        {9496, 10000, 95, RequirementVerdict::Pass},   {9494, 10000, 95, RequirementVerdict::Fail},
        {10000, 10000, 100, RequirementVerdict::Pass}, {0, 10000, 0.1, RequirementVerdict::Fail},
        {0, 0, 95, RequirementVerdict::NoData},
    };
    for (const auto& c : cases) {
        CoveredArea area;
        area.coveredPixels = c.covered;
        area.mappedPixels = c.mapped;
        // planPixels is twice the mapped area, so the verdicts show the share is taken of the
        // mapped pixels. Taken of the plan, 9496 would be only 47.5 %.
        area.planPixels = 20000;
        EXPECT_EQ(JudgeShare(area, c.required), c.verdict) << c.covered << " of " << c.mapped;
    }
    // A whole number is written without a decimal, and a half keeps its one decimal.
    EXPECT_EQ(RequirementText({-67, 95}), "-67 dBm over 95 % of the mapped area");
    EXPECT_EQ(RequirementText({-67.5, 99.5}), "-67.5 dBm over 99.5 % of the mapped area");
}

} // namespace
} // namespace wabrin::test
