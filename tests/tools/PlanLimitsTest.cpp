// One reader of plans: a plan the collector refuses (65536 pixels or more wide or high) is
// refused by projection make, map and report with the collector's own message, and map
// reads a plan in memory without leaving work files beside it.
#include "bitmap/BitmapFile.h"
#include "plan/Encoder.h"
#include "report/SiteFixture.h"
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTooWide =
    "wabrin-tool: Error: 10: The picture is 65536 pixels or more wide or high; survey points "
    "on it could not be stored.\n";

// The last line the tool printed on stderr: before it Qt may warn of the machine's setup
// (a missing XDG_RUNTIME_DIR, say).
std::string LastLine(const std::string& err) {
    const std::vector<std::string> lines = test::Lines(err);
    return lines.empty() ? std::string() : lines.back() + "\n";
}

class PlanLimits : public ::testing::Test {
protected:
    void SetUp() override {
        test::Bytes survey = test::FileStart();
        test::AddPointWithPowers(survey, 8, 4, 1, 1, {-960});
        test::WriteBytes(m_dir.File("survey.wsd"), survey);
    }
    test::CTempDir m_dir;
};

TEST_F(PlanLimits, APlanTooWideForTheCollectorIsRefusedByEveryCommand) {
    QImage wide(70000, 2, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const std::string png = m_dir.File("wide.png");
    ASSERT_TRUE(wide.save(QString::fromStdString(png)));
    const test::ToolResult make =
        test::RunTool("projection make " + png + " " + m_dir.File("made.qpf"));
    EXPECT_EQ(make.status, 1) << make.Output();
    EXPECT_EQ(LastLine(make.err), kTooWide);
    EXPECT_FALSE(fs::exists(m_dir.File("made.qpf")));

    // The same plan made without the tool, as another program could.
    const std::string plan = m_dir.File("wide.qpf");
    test::WritePlan(plan, 70000, 2);
    const test::ToolResult map =
        test::RunTool("map " + m_dir.File("survey.wsd") + " --projection " + plan + " -o " +
                      m_dir.File("map.png"));
    EXPECT_EQ(map.status, 1) << map.Output();
    EXPECT_EQ(LastLine(map.err), kTooWide);

    SiteProject project;
    project.name = "Wide";
    project.floors.push_back(
        {"Hall", "wide.qpf", "", std::nullopt, {{"survey.wsd", "", {}, {}, {}}}, {}, {}});
    ASSERT_TRUE(WriteSiteProject(m_dir.File("wide.wabrin"), project));
    const test::ToolResult report =
        test::RunTool("report " + m_dir.File("wide.wabrin") + " -o " + m_dir.File("r.pdf"));
    EXPECT_EQ(report.status, 1) << report.Output();
    EXPECT_EQ(LastLine(report.err), kTooWide);
}

// Qt's readers refuse images above 128 MB (2^25 pixels of 32 bits); a plan the collector
// takes is drawn whatever its size. 6000 x 5600 is just above that and codes small.
TEST_F(PlanLimits, APlanAboveQtsImageAllocationLimitIsDrawnByMapAndReport) {
    const std::string plan = m_dir.File("big.qpf");
    test::WritePlan(plan, 6000, 5600);
    ASSERT_GT(6000LL * 5600, 1LL << 25);
    const std::string png = m_dir.File("big.png");
    const test::ToolResult map =
        test::RunTool("map " + m_dir.File("survey.wsd") + " --projection " + plan + " -o " + png);
    ASSERT_EQ(map.status, 0) << map.Output();
    QImageReader reader(QString::fromStdString(png));
    EXPECT_EQ(reader.size(), QSize(6000, 5600));
    EXPECT_FALSE(fs::exists(plan + "c"));
    EXPECT_FALSE(fs::exists(plan + "b"));

    SiteProject project;
    project.name = "Big";
    project.floors.push_back(
        {"Hall", "big.qpf", "", std::nullopt, {{"survey.wsd", "", {}, {}, {}}}, {}, {}});
    ASSERT_TRUE(WriteSiteProject(m_dir.File("big.wabrin"), project));
    const test::ToolResult report =
        test::RunTool("report " + m_dir.File("big.wabrin") + " -o " + m_dir.File("big.pdf"));
    EXPECT_EQ(report.status, 0) << report.Output();
    EXPECT_GT(fs::file_size(m_dir.File("big.pdf")), 0u);
}

TEST_F(PlanLimits, MapReadsThePlanWithoutWorkFiles) {
    const std::string plan = m_dir.File("plan.qpf");
    test::WritePlan(plan, 300, 200);
    const test::ToolResult map =
        test::RunTool("map " + m_dir.File("survey.wsd") + " --projection " + plan + " -o " +
                      m_dir.File("map.png"));
    ASSERT_EQ(map.status, 0) << map.Output();
    EXPECT_EQ(QImage(QString::fromStdString(m_dir.File("map.png"))).size(), QSize(300, 200));
    EXPECT_FALSE(fs::exists(plan + "c"));
    EXPECT_FALSE(fs::exists(plan + "b"));
}

} // namespace
} // namespace wabrin
