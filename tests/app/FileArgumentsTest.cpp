// Files named on the command line open on the site view as if chosen in the dialogs,
// and each kind of file dialog starts in the folder last used for that kind.
#include "ui/CollectorFixture.h"

#include "app/Options.h"
#include "plan/SiteProjection.h"
#include "survey/SiteData.h"

#include <QDir>
#include <fstream>

namespace wabrin::test {
namespace {

// Tests of files named on the command line, which the app opens at start as if they had been
// chosen in dialogs, and of where each kind of file dialog starts. StartWith puts the files into
// simulated-board options and starts the collector, and the checks read the site view's session
// and the messages and dialogs the fixture recorded. The last test restarts the app to show that
// the folders last used survive a new run. FileOptions checks ParseOptions alone, separating the
// named files from the options or reporting an error.
class FileArguments : public CollectorTest {
protected:
    void StartWith(std::vector<std::string> files) {
        AppOptions options = SimulatedBoard();
        options.files = std::move(files);
        Start(options);
    }

    void WriteText(const QString& name, const std::string& text) {
        // The stream is temporary, so the file is closed and complete at the end of the statement.
        std::ofstream(m_dir.filePath(name).toStdString()) << text;
    }
};

TEST_F(FileArguments, AProjectionAndANewDataFileOpenOnTheSiteView) {
    const std::string data = DataPath("New.wsd");
    StartWith({SampleProjection(), data});

    ASSERT_NE(Frame().SiteView(), nullptr);
    CSiteView& view = *Frame().SiteView();
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(Frame().StartupView()->isVisible());
    EXPECT_TRUE(Frame().Command(ID_OPEN_PROJECTION)->isEnabled());
    EXPECT_TRUE(view.Session().Survey().ProjectionLoaded());
    EXPECT_FALSE(view.Session().Survey().Plan().isNull());
    EXPECT_TRUE(view.Session().Survey().DataFileOpen());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(data)));
    // On failure the first message is printed to show what went wrong.
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    // No dialog was needed.
    EXPECT_TRUE(m_prompts.m_dialogs.empty());
}

TEST_F(FileArguments, AnExistingDataFileKeepsItsPoints) {
    const std::string data = DataPath("Old.wsd");
    {
        CSiteData site(data, false);
        site.m_nPointX = 40;
        site.m_nPointY = 50;
        CompletedSweep sweep;
        sweep.channelCount = 1;
        sweep.recordsPerChannel = 1;
        sweep.frequencyList[0] = 48240;
        sweep.records.resize(1);
        // One stored sweep gives one point, which the count below expects.
        ASSERT_TRUE(site.StoreSweep(sweep));
    }
    // The data file comes before the projection here: the order of the arguments does not matter.
    StartWith({data, SampleProjection()});

    CSiteView& view = *Frame().SiteView();
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());
    EXPECT_EQ(view.Session().Survey().Data()->GetPointCount(), 1);
    EXPECT_TRUE(view.Session().Survey().ProjectionLoaded());
}

TEST_F(FileArguments, ASiteProjectOpensItsFirstFloorsProjectionAndItsAfterSurvey) {
    // The project in a folder of its own, its files beside it and one folder up.
    QDir(m_dir.path()).mkdir(QStringLiteral("project"));
    // Called for the sample.qpf it places in the test folder, which the project names as
    // ../sample.qpf and the expectation below checks.
    SampleProjection();
    WriteText(QStringLiteral("project/site.wabrin"),
              R"({"version": 1, "name": "Lab", "floors": [
                  {"name": "Ground", "projection": "../sample.qpf",
                   "surveys": [{"path": "ground.wsd", "label": "before"},
                               {"path": "other.wsd", "label": "after"}]},
                  {"name": "First", "projection": "first.qpf"}]})");
    // The plan lies one folder up, outside the project's: the collector asks before it
    // writes the plan's work files there, and the surveyor agrees.
    m_prompts.m_answers.push_back(MsgResult::Yes);
    StartWith({m_dir.filePath(QStringLiteral("project/site.wabrin")).toStdString()});

    CSiteView& view = *Frame().SiteView();
    ASSERT_EQ(m_prompts.m_messages.size(), 1u);
    // rfind with a start of 0 matches only at the beginning, so this checks the message starts
    // with that text.
    EXPECT_EQ(m_prompts.m_messages[0].rfind("The plan of floor 'Ground' is '", 0), 0u)
        << m_prompts.m_messages[0];
    EXPECT_TRUE(view.Session().Survey().ProjectionLoaded());
    EXPECT_EQ(g_projection.Path(), m_dir.filePath(QStringLiteral("sample.qpf")).toStdString());
    EXPECT_TRUE(view.Session().Survey().DataFileOpen());
    // The survey the report maps: the one labelled "after", created as it does not exist.
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("project/other.wsd"))));
    // Only the survey labelled "after" is opened and created; the "before" one stays absent,
    // giving a survey index of 1.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("project/ground.wsd"))));
    EXPECT_EQ(view.Session().Site().FloorIndex(), 0);
    EXPECT_EQ(view.Session().Site().SurveyIndex(), 1);
}

TEST_F(FileArguments, FilesThatCannotBeUsedAreNamedAndTheRestStillOpens) {
    WriteText(QStringLiteral("broken.wabrin"), R"({"version": 1, "name": "S", "floors": [{}]})");
    WriteText(QStringLiteral("empty.wabrin"), R"({"version": 1, "name": "S", "floors": []})");
    WriteText(QStringLiteral("notes.txt"), "hello");
    const std::string broken = m_dir.filePath(QStringLiteral("broken.wabrin")).toStdString();
    const std::string empty = m_dir.filePath(QStringLiteral("empty.wabrin")).toStdString();
    const std::string notes = m_dir.filePath(QStringLiteral("notes.txt")).toStdString();
    StartWith({broken, empty, notes, SampleProjection()});

    // One message per unusable file, in the order they were named; the projection after them still
    // loads.
    EXPECT_EQ(m_prompts.m_messages,
              (std::vector<std::string>{
                  "Cannot read '" + broken + "': floors[0].name is missing.",
                  "Cannot open '" + empty + "': the site project has no floors.",
                  "Cannot open '" + notes +
                      "': it is not a projection (.qpf), a data file (.wsd) or a site project "
                      "(.wabrin)."}));
    EXPECT_TRUE(Frame().SiteView()->Session().Survey().ProjectionLoaded());
}

TEST_F(FileArguments, WithoutFilesTheStartupViewComesFirst) {
    StartWith({});
    EXPECT_EQ(Frame().SiteView(), nullptr);
    EXPECT_TRUE(Frame().StartupView()->isVisible());
}

TEST_F(FileArguments, EachKindOfDialogStartsWhereAFileOfThatKindWasLastChosen) {
    Start();
    TapToSiteView();
    const std::string sampleFolder = CWabrinApp::SampleFolder();
    QDir(m_dir.path()).mkdir(QStringLiteral("plans"));
    const QString plan = m_dir.filePath(QStringLiteral("plans/site.qpf"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(SampleProjection()), plan));

    OpenProjection(plan.toStdString());
    OpenProjection(plan.toStdString());
    NewDataFile(DataPath());

    ASSERT_EQ(m_prompts.m_dialogs.size(), 3u);
    // No projection chosen yet, so the first dialog starts in the sample folder; the second starts
    // where the first plan was chosen.
    EXPECT_EQ(m_prompts.m_dialogs[0].strInitialDir, sampleFolder);
    EXPECT_EQ(m_prompts.m_dialogs[1].strInitialDir,
              m_dir.filePath(QStringLiteral("plans")).toStdString());
    EXPECT_EQ(m_prompts.m_dialogs[2].strInitialDir, sampleFolder); // data files: none chosen yet

    // Kept in the profile: a new run starts there too.
    m_pApp.reset();
    // The receiver's state is global and is reset before the second run; m_prompts is kept, so its
    // dialogs go on counting from 3.
    g_receiverState.Reset();
    Start();
    TapToSiteView();
    NewDataFile(DataPath("Second.wsd"));
    OpenProjection(plan.toStdString());
    ASSERT_EQ(m_prompts.m_dialogs.size(), 5u);
    // The data file chosen in the first run was in the test folder, and that folder is now where
    // data file dialogs start.
    EXPECT_EQ(m_prompts.m_dialogs[3].strInitialDir, m_dir.path().toStdString());
    EXPECT_EQ(m_prompts.m_dialogs[4].strInitialDir,
              m_dir.filePath(QStringLiteral("plans")).toStdString());
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> files;
    bool bError;
};
// Gives each case its name in the test output.
void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << c.name;
}

class FileOptions : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(FileOptions, FilesAreTakenInOrderBesideTheOptions) {
    const AppOptions options = ParseOptions(GetParam().args);
    EXPECT_EQ(!options.strError.empty(), GetParam().bError) << options.strError;
    if (!GetParam().bError) {
        // Files are compared only when parsing succeeds; with an error the case checks only that
        // an error was reported.
        EXPECT_EQ(options.files, GetParam().files);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOptions,
    ::testing::Values(
        ArgsCase{"One", {"plan.qpf"}, {"plan.qpf"}, false},
        ArgsCase{"AroundOptions",
                 {"a.qpf", "--simulate", "b.wsd", "--port=/dev/null"},
                 {"a.qpf", "b.wsd"},
                 true},
        ArgsCase{"AfterThePort", {"--port", "/dev/ttyS0", "site.wabrin"}, {"site.wabrin"}, false},
        ArgsCase{
            "DashDashEndsOptions", {"--", "--odd.wsd", "-x.qpf"}, {"--odd.wsd", "-x.qpf"}, false},
        ArgsCase{"UnknownOptionBesideFiles", {"a.qpf", "--zoom"}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wabrin::test
