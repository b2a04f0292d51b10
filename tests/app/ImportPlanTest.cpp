// File > Import Plan... in the collector: a plan as the customer sent it becomes a
// projection beside it and opens on the site view; a PDF asks for its page and
// resolution; a site project's floor names the plan its projection was made from.
#include "planimport/PlanFixtures.h"
#include "ui/CollectorFixture.h"

#include <filesystem>

namespace wabrin::test {
namespace {

namespace fs = std::filesystem;

class ImportPlanTest : public CollectorTest {
protected:
    std::string P(const char* name) const { return m_dir.filePath(name).toStdString(); }

    CSiteView& Import(const std::string& plan) {
        m_prompts.m_files.push_back(plan);
        Command(ID_IMPORT_PLAN);
        return *Frame().SiteView();
    }
};

TEST_F(ImportPlanTest, APdfOfSeveralPagesAsksForThePageAndResolutionThenOpensTheProjection) {
    ASSERT_TRUE(WritePdfFloor(P("site plans.pdf"), 3, 2));
    Start();
    TapToSiteView();
    m_prompts.m_typed.push_back(InputAnswer{"2", 0});
    m_prompts.m_typed.push_back(InputAnswer{"96", 0});
    CSiteView& view = Import(P("site plans.pdf"));

    ASSERT_EQ(m_prompts.m_inputs.size(), 2u);
    EXPECT_EQ(m_prompts.m_inputs[0].strLabel, "Page of 'site plans.pdf' to import (1 to 3):");
    EXPECT_EQ(m_prompts.m_inputs[1].strText, "480"); // about 4000 pixels over 600 points
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    EXPECT_TRUE(fs::exists(P("site plans.qpf")));
    ASSERT_TRUE(view.Session().Survey().ProjectionLoaded());
    EXPECT_EQ(view.Session().Survey().Plan().size(), QSize(800, 600));
    // Page 2 is the floor: its cupboard is black, the rooms white paper.
    EXPECT_EQ(QColor(view.Session().Survey().Plan().pixel(400, 140)), QColor(Qt::black));
    EXPECT_EQ(QColor(view.Session().Survey().Plan().pixel(100, 100)), QColor(Qt::white));
}

TEST_F(ImportPlanTest, APlanItCannotUseGetsAMessageNamingItAndNothingIsMade) {
    WriteText(P("locked.pdf"), EncryptedPdf());
    WriteText(P("empty.pdf"), PdfWithoutPages());
    Start();
    TapToSiteView();
    Import(P("locked.pdf"));
    Import(P("empty.pdf"));
    ASSERT_EQ(m_prompts.m_messages.size(), 2u);
    EXPECT_EQ(m_prompts.m_messages[0],
              "Cannot read '" + P("locked.pdf") +
                  "': the PDF is encrypted; save it again without a password, then import that "
                  "copy.");
    EXPECT_EQ(m_prompts.m_messages[1],
              "Cannot read '" + P("empty.pdf") + "': the PDF has no pages.");
    EXPECT_TRUE(m_prompts.m_inputs.empty());
    EXPECT_FALSE(fs::exists(P("locked.qpf")));
    EXPECT_FALSE(Frame().SiteView()->Session().Survey().ProjectionLoaded());
}

TEST_F(ImportPlanTest, AnExistingProjectionIsReplacedOnlyWhenTheSurveyorSaysSo) {
    WriteText(P("floor.svg"), SvgFloor());
    WriteText(P("floor.qpf"), "an earlier projection");
    Start();
    TapToSiteView();
    m_prompts.m_answers.push_back(MsgResult::No);
    Import(P("floor.svg"));
    ASSERT_EQ(m_prompts.m_messages.size(), 1u);
    EXPECT_EQ(m_prompts.m_messages[0], "'floor.qpf' exists. Replace it?");
    EXPECT_EQ(fs::file_size(P("floor.qpf")), 21u);

    m_prompts.m_answers.push_back(MsgResult::Yes);
    CSiteView& view = Import(P("floor.svg"));
    ASSERT_TRUE(view.Session().Survey().ProjectionLoaded());
    // An SVG asks nothing: about 4000 pixels on the long side.
    EXPECT_TRUE(m_prompts.m_inputs.empty());
    EXPECT_EQ(view.Session().Survey().Plan().size(), QSize(4000, 3000));
}

TEST_F(ImportPlanTest, TheFloorOfASiteProjectNamesThePlanAndKeepsKeysItDoesNotKnow) {
    WriteText(P("ground.svg"), SvgFloor());
    Start();
    TapToSiteView();
    Import(P("ground.svg"));
    const std::string site = P("site.wabrin");
    m_prompts.m_files.push_back(site);
    m_prompts.m_typed.push_back(InputAnswer{"Office", 0});
    Command(ID_NEW_SITE_PROJECT);
    Result<SiteProject> project = ReadSiteProject(site);
    ASSERT_TRUE(project.ok()) << project.error().Text();
    ASSERT_EQ(project->floors.size(), 1u);
    EXPECT_EQ(project->floors[0].projection, "ground.qpf");
    EXPECT_EQ(project->floors[0].plan, "ground.svg");

    // Another program adds a key; the customer sends a new plan of the floor as a PDF,
    // which the surveyor imports over the floor's projection.
    project->floors[0].otherKeys = R"({"height":3.2})";
    project->floors[0].plan.clear();
    ASSERT_TRUE(WriteSiteProject(site, project.value()).ok());
    m_prompts.m_files.push_back(site);
    Command(ID_OPEN_SITE_PROJECT);
    fs::copy_file(P("ground.svg"), P("ground.qpf.svg")); // unrelated, left alone
    ASSERT_TRUE(WritePdfFloor(P("ground.pdf"), 1, 1));
    m_prompts.m_typed.push_back(InputAnswer{"96", 0});
    m_prompts.m_answers.push_back(MsgResult::Yes); // replace ground.qpf
    Import(P("ground.pdf"));
    project = ReadSiteProject(site);
    ASSERT_TRUE(project.ok()) << project.error().Text();
    EXPECT_EQ(project->floors[0].plan, "ground.pdf");
    EXPECT_EQ(project->floors[0].otherKeys, R"({"height":3.2})");
}

} // namespace
} // namespace wabrin::test
