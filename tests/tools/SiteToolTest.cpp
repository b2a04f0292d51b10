// wabrin-tool site: a script sets a project's details, requirement and notes; the project
// keeps everything else, and a wrong requirement or survey changes nothing.
#include "site/SiteProject.h"
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <fstream>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

// Reads the whole file in binary mode, so line endings are not converted and the before-and-after
// check compares every byte. A file that cannot be opened yields an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test starts from a fresh project in its own temporary directory. The project has one floor
// holding one survey, plus an "owner" key the project does not know, which must survive every run
// of the tool.
class SiteToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strPath = m_dir.File("site.wabrin");
        std::ofstream(m_strPath) << R"({"version": 1, "name": "Head office", "owner": "RF",
 "floors": [{"name": "Ground floor", "projection": "ground.qpf",
             "surveys": [{"path": "ground.wsd", "label": "after"}]}]})";
    }
    // value() makes a project file the tool left unreadable fail the test here, before any field
    // is compared.
    SiteProject Read() const { return ReadSiteProject(m_strPath).value(); }

    test::CTempDir m_dir;
    std::string m_strPath;
};

TEST_F(SiteToolTest, DetailsAndNotesAreWrittenAndTheRestIsKept) {
    // The site address is passed with a literal backslash-n inside single quotes, and the test
    // expects a real line break back, so the tool turns that escape into a newline.
    test::ToolResult result = test::RunTool(
        "site details " + m_strPath +
        " --client 'Acme Ltd' --site-address '1 High Street\\nLeeds' --surveyor 'J. Doe'"
        " --requirement -67,95 --notes 'Empty building.' --floor 'Ground floor'"
        " --floor-notes 'Kitchen closed.'");
    ASSERT_EQ(result.status, 0) << result.Output();
    result = test::RunTool("site note " + m_strPath + " ground.wsd 3 'Door shut'");
    ASSERT_EQ(result.status, 0) << result.Output();
    SiteProject project = Read();
    EXPECT_EQ(project.client, "Acme Ltd");
    EXPECT_EQ(project.siteAddress, "1 High Street\nLeeds");
    EXPECT_EQ(project.surveyor, "J. Doe");
    ASSERT_TRUE(project.requirement);
    EXPECT_EQ(*project.requirement, (SiteRequirement{-67, 95}));
    EXPECT_EQ(project.notes, "Empty building.");
    EXPECT_EQ(project.floors[0].notes, "Kitchen closed.");
    EXPECT_EQ(PointNote(project.floors[0].surveys[0], 3), "Door shut");
    // Of the starting keys, only "owner" is unknown to the project. It is kept and written back in
    // compact form.
    EXPECT_EQ(project.otherKeys, R"({"owner":"RF"})");

    // Cleared again: the project has none of them.
    result = test::RunTool("site details " + m_strPath + " --client '' --requirement none");
    ASSERT_EQ(result.status, 0) << result.Output();
    // An empty note text removes the point's note entirely: no entry is left, not even an empty
    // string.
    result = test::RunTool("site note " + m_strPath + " ground.wsd 3 ''");
    ASSERT_EQ(result.status, 0) << result.Output();
    project = Read();
    EXPECT_EQ(project.client, "");
    EXPECT_FALSE(project.requirement);
    EXPECT_TRUE(project.floors[0].surveys[0].pointNotes.empty());
}

TEST_F(SiteToolTest, AWrongValueOrAnUnknownSurveyOrFloorChangesNothing) {
    const std::string before = ReadText(m_strPath);
    // Each case gives the arguments with SITE standing for the project path, the exit status (2
    // for a malformed argument, 1 for a floor or survey the project lacks) and text that must
    // appear on standard error.
    const struct {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"details SITE --client X --requirement 5,95", 2, "--requirement needs DBM,PERCENT"},
        {"details SITE --requirement -67", 2, "--requirement needs DBM,PERCENT"},
        {"details SITE --requirement -67,0", 2, "--requirement needs DBM,PERCENT"},
        {"details SITE --colour blue", 2, "unknown option '--colour'"},
        {"details SITE --floor Roof --floor-notes x", 1, "has no floor 'Roof'"},
        {"note SITE other.wsd 3 x", 1, "names no survey 'other.wsd'"},
        {"note SITE ground.wsd -1 x", 2, "POINT must be a point's number from 0"},
    };
    for (const auto& c : cases) {
        std::string args = c.args;
        // Every case contains SITE exactly once, so find never returns npos here.
        args.replace(args.find("SITE"), 4, m_strPath);
        const test::ToolResult result = test::RunTool("site " + args);
        EXPECT_EQ(result.status, c.status) << c.args;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << ": " << result.err;
        // The file must be byte-identical to its starting state after every case, including the
        // first, whose valid --client X is refused together with the bad requirement.
        EXPECT_EQ(ReadText(m_strPath), before) << c.args;
    }
}

} // namespace
} // namespace wabrin
