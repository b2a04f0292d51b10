// The site project in the collector: New and Open Site Project through the file (keys
// this version does not know are kept), the floor switcher, Set Scale by two taps and a
// distance, the scale bar, distances in Point Details and the covered area, which must
// agree with the report's.
#include "PdfTools.h"
#include "report/FloorDigest.h"
#include "report/Report.h"
#include "report/SiteFixture.h"
#include "ui/CollectorFixture.h"

#include "link/ReceiverState.h"
#include "mapview/ScaleBar.h"
#include "plan/SitePlan.h"
#include "platform/Profile.h"
#include "survey/SiteData.h"
#include "ui/CoveragePanel.h"
#include "ui/Panels.h"
#include "ui/PointDetails.h"
#include "ui/ProjectDetails.h"
#include "ui/SitePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <fstream>

namespace wabrin::test {
namespace {

// Fixture for the site project tests, built on CollectorTest. Its helpers script the collector
// through m_prompts: m_files answers file dialogs, m_typed answers input prompts and m_answers
// answers questions, while m_messages and m_inputs record what was shown and asked. The site
// fixtures are written into the temporary folder m_dir.
class SiteProjectTest : public CollectorTest {
protected:
    // The fixture folder as a plain string, the form WriteSite and std::filesystem take.
    std::string Dir() const { return m_dir.path().toStdString(); }

    // The collector on the site view with the project opened through its menu item.
    CSiteView& OpenSite(const std::string& project) {
        // Order matters here: the collector must be started and on the site view before the
        // command reaches that view.
        Start();
        CSiteView& view = TapToSiteView();
        // The path is queued before the command, so the file dialog the command raises takes it as
        // its answer.
        m_prompts.m_files.push_back(project);
        Command(ID_OPEN_SITE_PROJECT);
        return view;
    }

    // A failed read becomes a non-fatal expectation carrying the reader's error text. It returns
    // an empty SiteProject, so a caller's later size assertions fail cleanly instead of indexing
    // into nothing.
    static SiteProject Read(const std::string& path) {
        Result<SiteProject> project = ReadSiteProject(path);
        EXPECT_TRUE(project.ok()) << (project.ok() ? "" : project.error().Text());
        return project.ok() ? project.value() : SiteProject{};
    }

    // Scrolls the plan pixel to the middle of the view and taps it there.
    static void TapPlan(CSiteView& view, int x, int y) {
        // Centring on the pixel first puts it inside the viewport wherever it lies on the plan.
        // PlanToScreen over the whole client rectangle then gives the screen position of that
        // pixel to click.
        g_plan.SetCentreX(x);
        g_plan.SetCentreY(y);
        const QSize client = view.ClientSize();
        PlanPoint screen{};
        g_plan.PlanToScreen({x, y}, PlanRect{0, 0, client.width(), client.height()}, screen);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(screen.x, screen.y));
    }

    static QString Status(CMainFrame& frame) { return frame.statusBar()->currentMessage(); }
};

// Only the file name is compared, so the checks do not depend on the temporary folder's path.
std::string FileOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// New Site Project takes the open projection and data file as its first floor and survey. The test
// then adds foreign keys at all three levels and checks that they survive every later rewrite of
// the file.
TEST_F(SiteProjectTest, ANewProjectTakesTheOpenFilesAndKeepsUnknownKeysThroughEveryChange) {
    Start();
    TapToSiteView();
    OpenProjection(SampleProjection());
    NewDataFile(DataPath("ground.wsd"));
    // Messages from setting up the projection and data file are dropped, so the check after Add
    // Floor sees only what the project commands raised.
    m_prompts.m_messages.clear();
    const std::string path = m_dir.filePath("site.wabrin").toStdString();
    m_prompts.m_files.push_back(path);
    // The typed answer goes to the name prompt of New Site Project. The file prompt before it
    // takes the queued path.
    m_prompts.m_typed.push_back(InputAnswer{"Head office", 0});
    Command(ID_NEW_SITE_PROJECT);

    SiteProject project = Read(path);
    EXPECT_EQ(project.name, "Head office");
    ASSERT_EQ(project.floors.size(), 1u);
    // Both the plan and the survey are recorded by bare file name, not with their folders.
    EXPECT_EQ(project.floors[0].projection, "sample.qpf");
    // A new project has no scale until Set Scale is used.
    EXPECT_FALSE(project.floors[0].metresPerPixel);
    ASSERT_EQ(project.floors[0].surveys.size(), 1u);
    EXPECT_EQ(project.floors[0].surveys[0].path, "ground.wsd");

    // Another program adds keys of its own; the collector opens the file again.
    project.otherKeys = R"({"customer":"ACME"})";
    project.floors[0].otherKeys = R"({"height":3.2})";
    project.floors[0].surveys[0].otherKeys = R"({"walker":"K"})";
    ASSERT_TRUE(WriteSiteProject(path, project).ok());
    // Dropping the application and the globals means the reopen starts with nothing held in
    // memory, so everything seen afterwards came from the file.
    m_pApp.reset();
    ResetGlobals();
    CSiteView& view = OpenSite(path);
    EXPECT_EQ(view.Session().Site().FloorIndex(), 0);
    EXPECT_EQ(view.Session().Site().SurveyIndex(), 0);
    EXPECT_TRUE(Frame().SiteDock()->isVisible());

    // The open survey gets its label; a floor is added, and shown with no survey open.
    m_prompts.m_typed.push_back(InputAnswer{"before", 0});
    // Add Survey here only labels the survey that is already open. The floor still has a single
    // survey, which is checked by its label below.
    Command(ID_ADD_SURVEY);
    const QString first = m_dir.filePath("first.qpf");
    // The plan is copied under a new name so that the second floor's projection can be told apart
    // from the first.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(SampleProjection()), first));
    m_prompts.m_typed.push_back(InputAnswer{"First floor", 0});
    m_prompts.m_files.push_back(first.toStdString());
    Command(ID_ADD_FLOOR);

    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    EXPECT_EQ(view.Session().Site().FloorIndex(), 1);
    // Adding a floor switches to it and loads its plan.
    EXPECT_EQ(g_projection.Path(), first.toStdString());
    EXPECT_FALSE(
        view.Session().Survey().DataFileOpen()); // points of this floor go to no other floor's file
    const SiteProject written = Read(path);
    ASSERT_EQ(written.floors.size(), 2u);
    EXPECT_EQ(written.floors[0].surveys[0].label, "before");
    EXPECT_EQ(written.floors[1].name, "First floor");
    EXPECT_EQ(written.floors[1].projection, "first.qpf");
    // The foreign keys must come back unchanged after the label and the new floor were each
    // written to the file.
    EXPECT_EQ(written.otherKeys, project.otherKeys);
    EXPECT_EQ(written.floors[0].otherKeys, project.floors[0].otherKeys);
    EXPECT_EQ(written.floors[0].surveys[0].otherKeys, project.floors[0].surveys[0].otherKeys);
    EXPECT_EQ(Frame().SitePanel()->m_pFloors->count(), 2);
    EXPECT_EQ(Frame().SitePanel()->m_pFloors->currentText(), QStringLiteral("First floor"));
}

// WriteSite with two floors writes floorN.qpf, floorN-before.wsd and floorN-after.wsd for each
// floor N. The test checks that switching floors and surveys loads the matching files.
TEST_F(SiteProjectTest, TheFloorSwitcherOpensEachFloorsProjectionAndChosenSurvey) {
    SiteShape shape;
    shape.floors = 2;
    const std::string project = WriteSite(Dir(), shape);
    CSiteView& view = OpenSite(project);
    CSitePanel& panel = *Frame().SitePanel();
    // An ASSERT inside this lambda returns only from the lambda, so a failed step is reported
    // under its label while the test goes on. The survey list shows "label (file)", with the label
    // taken from the file name: for example "floor1-before.wsd" is expected as "before
    // (floor1-before.wsd)".
    const auto expectShown = [&](const char* projection, const char* survey, const char* step) {
        ASSERT_TRUE(WaitForPlan()) << step; // a floor switch opens its plan off the UI thread
        EXPECT_EQ(FileOf(g_projection.Path()), projection) << step;
        ASSERT_TRUE(view.Session().Survey().DataFileOpen()) << step;
        EXPECT_EQ(FileOf(view.Session().Survey().Data()->m_strPath), survey) << step;
        EXPECT_EQ(view.Session().Survey().Data()->GetPointCount(), shape.points) << step;
        EXPECT_EQ(panel.m_pSurveys->currentText(),
                  QStringLiteral("%1 (%2)").arg(
                      QString::fromLatin1(survey).contains(QStringLiteral("after"))
                          ? QStringLiteral("after")
                          : QStringLiteral("before"),
                      QString::fromLatin1(survey)))
            << step;
    };
    // Opening the project shows the floor's "after" survey, the one the written project has
    // chosen.
    expectShown("floor0.qpf", "floor0-after.wsd", "opened");
    EXPECT_EQ(panel.m_pFloors->count(), 2);
    EXPECT_EQ(panel.m_pFloors->itemText(1), QStringLiteral("Floor 1"));

    // Emitting activated stands in for a user's choice. It runs the panel's handler, which a
    // programmatic setCurrentIndex would not do, because Qt emits activated only for user
    // interaction.
    emit panel.m_pFloors->activated(1);
    expectShown("floor1.qpf", "floor1-after.wsd", "second floor");
    EXPECT_EQ(panel.m_pFloors->currentIndex(), 1);
    emit panel.m_pSurveys->activated(0);
    expectShown("floor1.qpf", "floor1-before.wsd", "its before survey");
    emit panel.m_pFloors->activated(0);
    // Returning to floor 0 gives that floor's chosen survey again, not the "before" survey picked
    // on floor 1.
    expectShown("floor0.qpf", "floor0-after.wsd", "back to the ground floor");
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
}

// A data file made while a project is open is asked for its label and kept on the floor;
// one the surveyor kept out is offered again before a floor switch would drop it.
TEST_F(SiteProjectTest, ASurveyMadeWhileAProjectIsOpenIsKeptOnItsFloor) {
    SiteShape shape;
    shape.floors = 2;
    const std::string project = WriteSite(Dir(), shape);
    CSiteView& view = OpenSite(project);
    m_prompts.m_messages.clear();
    // This typed label answers the prompt that a new data file raises while a project is open.
    m_prompts.m_typed.push_back(InputAnswer{"after", 0});
    NewDataFile(DataPath("level0-walk2.wsd"));
    ASSERT_EQ(m_prompts.m_inputs.size(), 1u);
    EXPECT_EQ(m_prompts.m_inputs.back().strText, "after"); // proposed
    SiteProject written = Read(project);
    // WriteSite gives each floor a before survey and an after survey, so the new file becomes the
    // third entry, index 2, and becomes the current survey.
    ASSERT_EQ(written.floors[0].surveys.size(), 3u);
    EXPECT_EQ(written.floors[0].surveys[2].path, "level0-walk2.wsd");
    EXPECT_EQ(written.floors[0].surveys[2].label, "after");
    EXPECT_EQ(view.Session().Site().SurveyIndex(), 2);

    // Kept out at first (the label cancelled), then added when leaving the floor.
    NewDataFile(DataPath("level0-walk3.wsd")); // no typed answer: cancel
    EXPECT_EQ(Read(project).floors[0].surveys.size(), 3u);
    // The Yes answers the question raised on leaving the floor with a survey kept out. The typed
    // "retest" then becomes its label.
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_typed.push_back(InputAnswer{"retest", 0});
    m_prompts.m_messages.clear();
    emit Frame().SitePanel()->m_pFloors->activated(1);
    // Exactly one message is expected: the question naming the file that would be dropped.
    ASSERT_EQ(m_prompts.m_messages.size(), 1u);
    EXPECT_NE(m_prompts.m_messages[0].find("level0-walk3.wsd is not in the site project"),
              std::string::npos);
    written = Read(project);
    ASSERT_EQ(written.floors[0].surveys.size(), 4u);
    EXPECT_EQ(written.floors[0].surveys[3].label, "retest");
    EXPECT_EQ(view.Session().Site().FloorIndex(), 1);
}

// Its points fit this plan too, but the project knows it was walked on another floor.
TEST_F(SiteProjectTest, CompareWithASurveyOfAnotherFloorsPlanIsRefused) {
    SiteShape shape;
    shape.floors = 2;
    const std::string project = WriteSite(Dir(), shape);
    CSiteView& view = OpenSite(project);
    m_prompts.m_messages.clear();
    // The file exists in the folder, because WriteSite wrote it for floor 1. It is refused only
    // because the project records it under another floor.
    m_prompts.m_files.push_back(m_dir.filePath("floor1-before.wsd").toStdString());
    Command(ID_COMPARE_WITH);
    EXPECT_EQ(m_prompts.m_messages,
              std::vector<std::string>{"Cannot compare with 'floor1-before.wsd': it was taken on "
                                       "floor 'Floor 1', another plan."});
    // A refused compare leaves nothing compared.
    EXPECT_TRUE(view.Session().Coverage().ComparedWith().empty());
    // The floor's own before survey is what it is compared with.
    m_prompts.m_messages.clear();
    m_prompts.m_files.push_back(m_dir.filePath("floor0-before.wsd").toStdString());
    Command(ID_COMPARE_WITH);
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    EXPECT_FALSE(view.Session().Coverage().ComparedWith().empty());
}

TEST_F(SiteProjectTest, AFloorCanBeRenamedAndTheNameIsKeptInTheProject) {
    const std::string project = WriteSite(Dir(), SiteShape{});
    OpenSite(project);
    // The surrounding spaces are trimmed before the name is stored: "  Ground floor " becomes
    // "Ground floor".
    m_prompts.m_typed.push_back(InputAnswer{"  Ground floor ", 0});
    Command(ID_RENAME_FLOOR);
    EXPECT_EQ(Read(project).floors[0].name, "Ground floor");
    EXPECT_EQ(Frame().SitePanel()->m_pFloors->currentText(), QStringLiteral("Ground floor"));
}

// One Set Scale case: the distance as typed, the unit chosen by its index in the prompt's choice
// list, and the distance in metres that it must come to.
struct ScaleCase {
    const char* name;
    std::string typed;
    int nUnit; // 0 metres, 1 feet
    double metres;
};
// Names each parameter in gtest's output by its case name instead of its bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class SetScale : public SiteProjectTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SetScale, TwoTapsAndADistanceGiveTheFloorsScaleInTheProjectFile) {
    SiteShape shape;
    // The scale is cleared so the project starts with no metresPerPixel and the taps must set one.
    shape.metresPerPixel.reset();
    const std::string path = WriteSite(Dir(), shape);
    CSiteView& view = OpenSite(path);
    const int nPoints = view.Session().Survey().Data()->GetPointCount();
    Command(ID_SET_SCALE);
    // The taps are placed off centre. The screen gap is (180, 75), which is 195 screen pixels by
    // hypot; the expected scale uses the plan distance, because the view may draw plan pixels at
    // another size.
    const QPoint a(view.ClientSize().width() / 2 - 100, view.ClientSize().height() / 2 - 30);
    const QPoint b = a + QPoint(180, 75);
    const QSize client = view.ClientSize();
    const PlanRect rect{0, 0, client.width(), client.height()};
    // The ends are converted to plan pixels over the same client rectangle the view draws into,
    // matching how the view maps a tap.
    const PlanPoint pa = g_plan.ScreenToPlan(rect, {a.x(), a.y()});
    const PlanPoint pb = g_plan.ScreenToPlan(rect, {b.x(), b.y()});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    ASSERT_EQ(view.ScaleTaps().size(), 1u); // the first end shows on the plan
    m_prompts.m_typed.push_back(InputAnswer{GetParam().typed, GetParam().nUnit});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, b);

    ASSERT_EQ(m_prompts.m_inputs.size(), 1u);
    EXPECT_EQ(m_prompts.m_inputs[0].choices, (std::vector<std::string>{"metres", "feet"}));
    // Metres per plan pixel is the typed distance over the plan distance between the taps. For
    // example, if screen and plan pixels were 1:1, 12.5 m over 195 pixels would give about 0.0641.
    const double expected = GetParam().metres / std::hypot(pb.x - pa.x, pb.y - pa.y);
    const SiteProject project = Read(path);
    ASSERT_TRUE(project.floors[0].metresPerPixel);
    // The tolerance is relative, at 1e-12 of the value, so only rounding may differ between the
    // file and the session.
    EXPECT_NEAR(*project.floors[0].metresPerPixel, expected, expected * 1e-12);
    EXPECT_NEAR(*view.Session().Site().MetresPerPixel(), expected, expected * 1e-12);
    EXPECT_FALSE(view.ScaleMode());
    // Taps in scale mode must not be stored as survey points.
    EXPECT_EQ(view.Session().Survey().Data()->GetPointCount(),
              nPoints); // the taps recorded nothing
    EXPECT_TRUE(Status(Frame()).contains(QStringLiteral("kept in site.wabrin")))
        << Status(Frame()).toStdString();
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

// Feet are converted at 0.3048 m each, so 41 ft is 12.4968 m. " 7,5 " checks that spaces are
// trimmed and that a decimal comma is read as 7.5.
INSTANTIATE_TEST_SUITE_P(Units, SetScale,
                         ::testing::Values(ScaleCase{"Metres", "12.5", 0, 12.5},
                                           ScaleCase{"Feet", "41", 1, 41 * 0.3048},
                                           ScaleCase{"DecimalComma", " 7,5 ", 0, 7.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteProjectTest, APlanOutsideTheProjectsFolderIsOpenedOnlyWhenTheSurveyorAgrees) {
    const std::filesystem::path site = std::filesystem::path(Dir()) / "site";
    const std::filesystem::path outside = std::filesystem::path(Dir()) / "outside";
    std::filesystem::create_directories(site);
    std::filesystem::create_directories(outside);
    // The plan lies in a sibling folder. The floor reaches it by the relative path
    // "../outside/other.qpf" from the project's folder.
    WritePlan((outside / "other.qpf").string(), 120, 80);
    SiteProject project;
    project.name = "Received";
    project.floors.push_back({"Hall", "../outside/other.qpf", "", std::nullopt, {}, {}, {}});
    const std::string path = (site / "site.wabrin").string();
    ASSERT_TRUE(WriteSiteProject(path, project));
    const std::string plan = (outside / "other.qpf").string();
    const std::string question =
        "The plan of floor 'Hall' is '" + plan + "', outside the site project's folder '" +
        site.string() +
        "'. Opening it writes its work files (other.qpfc and other.qpfb) in that folder. "
        "Open it?";

    // No Yes is queued, so the question is answered No. The plan is then not loaded and its work
    // files are not created.
    CSiteView& view = OpenSite(path); // answered No: the scripted prompts' default
    EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{question});
    EXPECT_FALSE(view.Session().Survey().ProjectionLoaded());
    // The work files are the plan path with "c" and "b" appended, as the question names them.
    EXPECT_FALSE(std::filesystem::exists(plan + "c"));
    EXPECT_FALSE(std::filesystem::exists(plan + "b"));

    m_prompts.m_messages.clear();
    // Opening again with Yes queued asks the same question once more, then loads the plan and
    // writes its work file beside it.
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(path);
    Command(ID_OPEN_SITE_PROJECT);
    EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{question});
    EXPECT_TRUE(view.Session().Survey().ProjectionLoaded());
    EXPECT_EQ(g_projection.Path(), plan);
    EXPECT_TRUE(std::filesystem::exists(plan + "c"));
}

TEST_F(SiteProjectTest, ASurveyToBeCreatedOutsideTheProjectsFolderIsCreatedOnlyWhenAgreed) {
    const std::filesystem::path site = std::filesystem::path(Dir()) / "site";
    std::filesystem::create_directories(site);
    WritePlan((site / "hall.qpf").string(), 120, 80);
    SiteProject project;
    project.name = "Received";
    project.floors.push_back(
        {"Hall", "hall.qpf", "", std::nullopt, {{"../outside.wsd", "after", {}, {}, {}}}, {}, {}});
    const std::string path = (site / "site.wabrin").string();
    ASSERT_TRUE(WriteSiteProject(path, project));
    const std::string survey = (std::filesystem::path(Dir()) / "outside.wsd").string();

    CSiteView& view = OpenSite(path); // answered No
    EXPECT_EQ(m_prompts.m_messages,
              std::vector<std::string>{"The survey '" + survey +
                                       "' of floor 'Hall', outside the site project's folder '" +
                                       site.string() +
                                       "'. It does not exist yet. Create it there?"});
    // The answer No affects only the survey. The plan lies inside the folder and loads without a
    // question.
    EXPECT_TRUE(view.Session().Survey().ProjectionLoaded()); // the plan lies in the folder
    EXPECT_FALSE(view.Session().Survey().DataFileOpen());
    EXPECT_FALSE(std::filesystem::exists(survey));
}

TEST_F(SiteProjectTest, AProjectNestedTooDeeplyIsRefusedWithItsMessage) {
    const std::string path = (std::filesystem::path(Dir()) / "deep.wabrin").string();
    {
        // The scope closes the stream, so the file is complete on disk before the collector reads
        // it.
        std::ofstream out(path, std::ios::binary);
        // The JSON is well formed apart from its 100000 nested arrays. It is built to exceed the
        // reader's nesting limit, which yields the "nested too deeply" message.
        out << R"({"version": 1, "name": "S", "floors": [], "x": )" << std::string(100000, '[')
            << std::string(100000, ']') << "}";
    }
    OpenSite(path);
    EXPECT_EQ(m_prompts.m_messages,
              std::vector<std::string>{"Cannot read '" + path + "': nested too deeply."});
}

TEST_F(SiteProjectTest, WithoutAProjectTheScaleIsKeptForTheSessionAndABadDistanceIsRefused) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    const QPoint a(200, 200), b(400, 200);
    Command(ID_SET_SCALE);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    // "zero" is not a number, so the distance is refused with the message and no scale is set.
    m_prompts.m_typed.push_back(InputAnswer{"zero", 0});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, b);
    EXPECT_EQ(m_prompts.m_messages,
              (std::vector<std::string>{
                  "The distance must be a number above 0, between two different points."}));
    EXPECT_FALSE(view.Session().Site().MetresPerPixel());

    // A second, valid attempt has no project to write into, so the scale lives only in the
    // session.
    Command(ID_SET_SCALE);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    m_prompts.m_typed.push_back(InputAnswer{"10", 0});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, b);
    ASSERT_TRUE(view.Session().Site().MetresPerPixel());
    EXPECT_TRUE(Status(Frame()).contains(QStringLiteral("for this session only")));
    // No .wabrin file may appear in the folder, because a scale without a project is never written
    // anywhere.
    EXPECT_FALSE(QDir(m_dir.path()).entryList({QStringLiteral("*.wabrin")}).size());
    // Another plan: that scale was not its.
    OpenProjection(SampleProjection());
    EXPECT_FALSE(view.Session().Site().MetresPerPixel());
}

// A second tap on the first end is refused at that tap: nothing is asked, the mode
// waits for the other end, and a tap elsewhere then completes the scale.
TEST_F(SiteProjectTest, SetScaleRefusesTheFirstEndAsTheSecondAtTheTap) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    const QPoint a(200, 200), b(400, 200);
    Command(ID_SET_SCALE);
    // The second tap hits the same screen point, so both ends would be one point. It is refused
    // without a prompt, and the first end stays recorded.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, a);
    EXPECT_TRUE(m_prompts.m_inputs.empty()); // no distance asked for
    EXPECT_TRUE(m_prompts.m_messages.empty());
    EXPECT_TRUE(view.ScaleMode());
    EXPECT_EQ(view.ScaleTaps().size(), 1u);
    EXPECT_TRUE(Status(Frame()).contains(QStringLiteral("tap the other end")));
    // The answer is queued only now, so the test proves the distance is asked for after the valid
    // second tap.
    m_prompts.m_typed.push_back(InputAnswer{"10", 0});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, b);
    EXPECT_EQ(m_prompts.m_inputs.size(), 1u);
    EXPECT_TRUE(view.Session().Site().MetresPerPixel());
}

// The bar's row: the length of the black run from the bar's left end.
int BarPixels(const QImage& image, int H) {
    // The bar's row is a fixed offset above the status band at the bottom of the image. The run is
    // counted from x = 12 and stops at the first pixel that is not pure black, or at the image's
    // edge, so a missing bar gives 0.
    const int y = H - kStatusBandHeight - 8 - 1 - 4 - 4;
    int n = 0;
    while (12 + n < image.width() && image.pixel(12 + n, y) == qRgb(0, 0, 0))
        ++n;
    return n;
}

// A bar is true in every direction only on an undistorted plan: none while the view
// stretches its square over a window of another shape, one with Keep Proportions.
TEST_F(SiteProjectTest, TheScaleBarShowsOnlyWhereItIsTrueAcrossAndDown) {
    Start();
    CSiteView& view = TapToSiteView();
    // A 900 by 500 frame gives the view a non-square client area, so a stretched plan is scaled
    // differently across and down.
    Frame().resize(900, 500);
    QCoreApplication::processEvents();
    OpenProjection(SampleProjection());
    // The scale is set on the session directly, without Set Scale taps.
    view.Session().Site().SetScale(0.05);
    QImage shown = view.Render();
    ASSERT_NE(shown.width(), shown.height());
    // While stretched, no bar may be drawn, because a single length could not be true in both
    // directions.
    EXPECT_EQ(BarPixels(shown, shown.height()), 0);
    Command(ID_KEEP_PROPORTIONS);
    shown = view.Render();
    const int W = shown.width(), H = shown.height();
    // These are screen pixels per plan pixel across and down. Keep Proportions must make them
    // equal within 1 %.
    const double across = double(W) / (g_plan.ViewRight() - g_plan.ViewLeft());
    const double down = double(H) / (g_plan.ViewBottom() - g_plan.ViewTop());
    EXPECT_NEAR(across, down, 0.01 * across); // the plan is undistorted
    EXPECT_GT(BarPixels(shown, H), 0);
    // Keep Proportions is stored in the profile as 1, so it persists beyond this session.
    EXPECT_EQ(Profile().GetProfileInt("Settings", "KeepProportions", 0), 1);
}

TEST_F(SiteProjectTest, TheScaleBarFollowsTheZoomAndChangesNothingElse) {
    Start();
    CSiteView& view = TapToSiteView();
    // Keep Proportions comes first, so the plan is undistorted and a bar can be shown at all.
    Command(ID_KEEP_PROPORTIONS);
    OpenProjection(SampleProjection());
    // This render, made before any scale is set, is the reference for showing that the bar alone
    // changes the image.
    const QImage plain = view.Render();
    const int W = plain.width(), H = plain.height();
    view.Session().Site().SetScale(0.05);
    for (const char* step : {"at first", "zoomed in", "zoomed in again", "zoomed out"}) {
        if (std::string(step) == "zoomed in" || std::string(step) == "zoomed in again")
            view.OnZoomIn();
        else if (std::string(step) == "zoomed out")
            view.OnZoomOut();
        const QImage shown = view.Render();
        // Metres per screen pixel is the plan scale times the plan pixels visible across, over the
        // screen width. For example, 400 plan pixels shown across 800 screen pixels at 0.05 m
        // gives 0.025 m.
        const double perScreenPixel = 0.05 * (g_plan.ViewRight() - g_plan.ViewLeft()) / W;
        const std::optional<ScaleBarShape> shape = ScaleBarFor(perScreenPixel);
        ASSERT_TRUE(shape) << step;
        // The drawn run must be exactly the length ScaleBarFor chooses for that scale. It stays
        // between 60 pixels and kScaleBarMaxPixels at every zoom.
        EXPECT_EQ(BarPixels(shown, H), shape->pixels) << step;
        EXPECT_GE(shape->pixels, 60) << step;
        EXPECT_LE(shape->pixels, kScaleBarMaxPixels) << step;
        if (std::string(step) == "at first") {
            // Only the bar's corner differs from the view without a scale.
            QRect changed;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (shown.pixel(x, y) != plain.pixel(x, y))
                        changed |= QRect(x, y, 1, 1);
            EXPECT_FALSE(changed.isEmpty());
            // The box must lie in the lower-left corner above the status band, within the bar's
            // greatest length plus room for its label.
            EXPECT_GE(changed.left(), 8);
            EXPECT_LE(changed.right(), 8 + kScaleBarMaxPixels + 80);
            EXPECT_LE(changed.bottom(), H - kStatusBandHeight - 8);
            EXPECT_GE(changed.top(), H - kStatusBandHeight - 80);
        }
    }
}

// One distance case: the project's scale, or none, and the index of the survey point that is
// tapped.
struct DistanceCase {
    const char* name;
    std::optional<double> metresPerPixel;
    int nPoint;
};
void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << c.name;
}

class PointDistancesTest : public SiteProjectTest,
                           public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(PointDistancesTest, PointDetailsShowTheDistancesToThePreviousAndFirstPoint) {
    SiteShape shape;
    shape.metresPerPixel = GetParam().metresPerPixel;
    // Before/after surveys are turned off in the generated site for these cases.
    shape.bBeforeAfter = false;
    CSiteView& view = OpenSite(WriteSite(Dir(), shape));
    const int i = GetParam().nPoint;
    const _scandata point = view.Session().Survey().Data()->GetPointAt(i);
    Command(ID_POINT_DETAILS);
    // In Point Details mode, a tap on the point's own plan pixel selects it. m_nFoundIndex
    // confirms that the intended point was found.
    TapPlan(view, point.x, point.y);
    CPointDetails* pDetails = view.PointDetailsWindow();
    ASSERT_NE(pDetails, nullptr);
    ASSERT_EQ(view.Session().Survey().Data()->m_nFoundIndex, i);

    // With a scale, the pixel distance is shown in metres to two places: 100 pixels at 0.05 gives
    // "5.00 m". Without one, it is shown in whole plan pixels.
    const auto length = [&](int j) {
        const _scandata other = view.Session().Survey().Data()->GetPointAt(j);
        const double pixels = std::hypot(other.x - point.x, other.y - point.y);
        return GetParam().metresPerPixel
                   ? QString::number(pixels * *GetParam().metresPerPixel, 'f', 2) + " m"
                   : QString::number(pixels, 'f', 0) + " plan pixels";
    };
    // Point 0 has no previous point, so it gets its own line instead of the two distances.
    const QString expected =
        i == 0 ? QStringLiteral("The survey's first point")
               : QStringLiteral("Distance to the previous point: %1; to the first point: %2")
                     .arg(length(i - 1), length(0));
    // Without a scale, the header line carries " (no scale set)" after the distances.
    EXPECT_TRUE(pDetails->HeaderLines().contains(
        expected + (GetParam().metresPerPixel ? QString() : QStringLiteral(" (no scale set)"))))
        << pDetails->HeaderLines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, PointDistancesTest,
                         ::testing::Values(DistanceCase{"InMetres", 0.05, 7},
                                           DistanceCase{"InPlanPixels", std::nullopt, 12},
                                           DistanceCase{"TheFirstPoint", 0.05, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteProjectTest, TheCoveredAreaIsTheReportsFigureForTheSameMap) {
    const std::string project = WriteSite(Dir(), SiteShape{});
    OpenSite(project);
    Command(ID_VIEW_COVERAGE_MAP);
    ASSERT_TRUE(WaitForMap(*Frame().SiteView()));
    CCoveragePanel& panel = *Frame().CoveragePanel();
    // The default covered level is -67 dBm. It is moved to -50 dBm, the level whose row is taken
    // from the report below.
    EXPECT_EQ(panel.m_pCoveredLevel->value(), -67);
    panel.m_pCoveredLevel->setValue(-50);
    // The project's scale puts the radius and the cell in metres.
    EXPECT_TRUE(panel.m_pRadiusMetres->isVisibleTo(&panel));
    EXPECT_FALSE(panel.m_pRadius->isVisibleTo(&panel));
    // The radius of 5 m at 0.05 m per pixel is 5 / 0.05 = 100 plan pixels.
    EXPECT_EQ(Frame().SiteView()->Session().Coverage().Settings().RadiusPixels(),
              100); // 5 m at 5 cm
    // The captures are: 1, the covered m²; 2, the mapped m²; 3, the percentage; 4, the plan's area
    // in m².
    const QRegularExpression covered(QStringLiteral(
        R"(^Covered: (\d+) m² of the (\d+) m² mapped \(([\d.]+) %\) at or above -50 dBm; plan (\d+) m²$)"));
    const QRegularExpressionMatch shown = covered.match(panel.CoveredText());
    ASSERT_TRUE(shown.hasMatch()) << panel.CoveredText().toStdString();
    // A plan of 400 by 300 pixels at 0.05 m is 20 m by 15 m, which is 300 m².
    EXPECT_EQ(shown.captured(4), QStringLiteral("300")); // 400 x 300 pixels of 5 cm
    EXPECT_LE(shown.captured(2).toInt(), 300);
    EXPECT_GT(shown.captured(3).toDouble(), 0);
    EXPECT_LT(shown.captured(3).toDouble(), 100);

    // The report's table row for -50 dBm: the share and the area.
    const QString pdf = m_dir.filePath("report.pdf");
    // The report is built from the same project file with default options. pdftotext -layout keeps
    // each table row on one line, so the regular expression can take the share and area of the -50
    // dBm row.
    ASSERT_TRUE(WriteSiteReport(project, ReportOptions{}, pdf.toStdString()));
    const QString text = RunPoppler(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QRegularExpressionMatch row =
        QRegularExpression(QStringLiteral(R"(-50 dBm\s+([\d.]+) %\s+(\d+))")).match(text);
    ASSERT_TRUE(row.hasMatch()) << text.toStdString();
    // The figures are compared as text, so the panel and the report must round to the same digits.
    EXPECT_EQ(shown.captured(3), row.captured(1));
    EXPECT_EQ(shown.captured(1), row.captured(2));

    // Without a scale, the share alone.
    panel.ShowCovered(&Frame().SiteView()->Session().Coverage(),
                      Frame().SiteView()->Session().Survey().Plan().size(), std::nullopt);
    EXPECT_TRUE(panel.CoveredText().startsWith(
        QStringLiteral("Covered: %1 % of the area mapped at or above -50 dBm; mapped ")
            .arg(row.captured(1))))
        << panel.CoveredText().toStdString();
    EXPECT_TRUE(panel.CoveredText().endsWith(QStringLiteral(" % of the plan (no scale set)")));
}

// A channel nobody swept is no coverage hole: the panel says it was not measured.
TEST_F(SiteProjectTest, AChannelTheSurveyNeverSweptIsSaidToBeUnmeasured) {
    // A generated site sweeps only some channels; this test relies on channel 2 and the 5 GHz band
    // being unswept and channel 6 being swept.
    OpenSite(WriteSite(Dir(), SiteShape{})); // channels 1, 6 and 11
    Command(ID_VIEW_COVERAGE_MAP);
    ASSERT_TRUE(WaitForMap(*Frame().SiteView())); // the list then marks what was not swept
    CCoveragePanel& panel = *Frame().CoveragePanel();
    // setCurrentText selects only an existing item, so the assertion below proves the list carries
    // the "(not measured)" entry.
    panel.m_pChannels->setCurrentText(QStringLiteral("Channel 2 (not measured)"));
    ASSERT_EQ(panel.m_pChannels->currentText(), QStringLiteral("Channel 2 (not measured)"));
    // Every change of channel rebuilds the map, so each choice waits for it before the text is
    // read.
    ASSERT_TRUE(WaitForMap(*Frame().SiteView()));
    EXPECT_EQ(panel.CoveredText(), QStringLiteral("Channel 2 was not measured in this survey."));
    panel.m_pChannels->setCurrentText(QStringLiteral("5 GHz band"));
    ASSERT_TRUE(WaitForMap(*Frame().SiteView()));
    EXPECT_EQ(panel.CoveredText(),
              QStringLiteral("The 5 GHz band was not measured in this survey."));
    panel.m_pChannels->setCurrentText(QStringLiteral("Channel 6"));
    ASSERT_TRUE(WaitForMap(*Frame().SiteView()));
    EXPECT_TRUE(panel.CoveredText().startsWith(QStringLiteral("Covered: ")))
        << panel.CoveredText().toStdString();
}

} // namespace
} // namespace wabrin::test

namespace wabrin::test {
namespace {

// Reads the whole file as raw bytes, so a rewrite of any kind shows up as a difference.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// File > Project Details... keeps what the report's cover and summary say; a note typed in
// Point Details is kept in the project (never in the data file); and the board that stores
// a point of a survey of the project is recorded with that survey.
TEST_F(SiteProjectTest, DetailsPointNotesAndTheBoardAreKeptInTheProjectNotTheDataFile) {
    SelectChannels({0, 5, 10});
    const std::string project = WriteSite(Dir(), SiteShape{});
    CSiteView& view = OpenSite(project);
    // The generated project has the "after" survey chosen, at index 1.
    ASSERT_EQ(view.Session().Site().SurveyIndex(), 1); // "after"
    m_prompts.m_messages.clear();

    // A zero timer fires inside the modal dialog's own event loop, which Command enters. This lets
    // the lambda fill in the dialog and accept it, after which Command returns. An ASSERT here
    // returns only from the lambda.
    QTimer::singleShot(0, [] {
        auto* pDialog = qobject_cast<CProjectDetailsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->m_pName->text(), QStringLiteral("Head office"));
        pDialog->m_pClient->setText(QStringLiteral("Acme Ltd"));
        pDialog->m_pAddress->setPlainText(QStringLiteral("1 High Street\nLeeds"));
        pDialog->m_pSurveyor->setText(QStringLiteral("  J. Doe "));
        pDialog->m_pRequirement->setChecked(true);
        pDialog->m_pLevel->setValue(-70);
        pDialog->m_pShare->setValue(90);
        ASSERT_NE(pDialog->m_pFloorNotes, nullptr);
        pDialog->m_pFloorNotes->setPlainText(QStringLiteral("Kitchen closed."));
        pDialog->accept();
    });
    Command(ID_PROJECT_DETAILS);
    SiteProject written = Read(project);
    EXPECT_EQ(written.client, "Acme Ltd");
    EXPECT_EQ(written.siteAddress, "1 High Street\nLeeds");
    // The surveyor's surrounding spaces are trimmed, and a field left untouched stays empty.
    EXPECT_EQ(written.surveyor, "J. Doe");
    EXPECT_EQ(written.company, "");
    ASSERT_TRUE(written.requirement);
    // The requirement is stored as the level and share typed in the dialog: -70 dBm and 90 %.
    EXPECT_EQ(*written.requirement, (SiteRequirement{-70, 90}));
    EXPECT_EQ(written.floors[0].notes, "Kitchen closed.");

    // A note on point 3 of the open survey.
    const std::string survey = (std::filesystem::path(Dir()) / "floor0-after.wsd").string();
    // A byte snapshot of the open data file, taken before the note, to prove later that saving a
    // note never writes it.
    const std::string before = FileBytes(survey);
    const _scandata point = view.Session().Survey().Data()->GetPointAt(3);
    Command(ID_POINT_DETAILS);
    TapPlan(view, point.x, point.y);
    CPointDetails* pDetails = view.PointDetailsWindow();
    ASSERT_NE(pDetails, nullptr);
    ASSERT_TRUE(pDetails->NoteField()->isEnabled());
    EXPECT_EQ(pDetails->NoteField()->text(), QString());
    pDetails->NoteField()->setText(QStringLiteral("Door to the server room shut"));
    pDetails->SaveNoteButton()->click();
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    written = Read(project);
    // The note is kept under point 3 of survey 1, the open survey; the other survey stays without
    // notes.
    EXPECT_EQ(PointNote(written.floors[0].surveys[1], 3), "Door to the server room shut");
    EXPECT_TRUE(written.floors[0].surveys[0].pointNotes.empty());
    EXPECT_EQ(FileBytes(survey), before) << "the data file is never written for a note";
    pDetails->close();
    // Opened again, the point shows its note.
    TapPlan(view, point.x, point.y);
    ASSERT_NE(view.PointDetailsWindow(), nullptr);
    EXPECT_EQ(view.PointDetailsWindow()->NoteField()->text(),
              QStringLiteral("Door to the server room shut"));
    view.PointDetailsWindow()->close();
    // Turning Point Details off makes the next tap store a point instead of selecting one.
    Command(ID_POINT_DETAILS); // off

    // A point stored with the simulated board records the board with the survey.
    EXPECT_TRUE(written.floors[0].surveys[1].equipment.empty());
    // The tap can store a point only after the simulated board's handshake has completed.
    ASSERT_TRUE(WaitUntil([] { return HandshakeDone(g_receiverState.Readout()); }));
    const int nPoints = view.Session().Survey().Data()->GetPointCount();
    TapPlan(view, 200, 150);
    // The point is stored asynchronously, so the count is polled. On a timeout, the last message
    // explains why.
    ASSERT_TRUE(WaitUntil([&] {
        return view.Session().Survey().Data()->GetPointCount() == nPoints + 1;
    })) << (m_prompts.m_messages.empty() ? "" : m_prompts.m_messages.back());
    written = Read(project);
    ASSERT_EQ(written.floors[0].surveys[1].equipment.size(), 1u);
    // The equipment entry goes only to the survey that received the point.
    EXPECT_EQ(written.floors[0].surveys[1].equipment[0], (SiteEquipment{"2.41", "WB104729"}));
    EXPECT_TRUE(written.floors[0].surveys[0].equipment.empty()) << "another survey";
    // Writing the equipment must not lose the note saved earlier in the same survey.
    EXPECT_EQ(PointNote(written.floors[0].surveys[1], 3), "Door to the server room shut");
}

// A survey outside the project keeps no notes: the field says why instead.
TEST_F(SiteProjectTest, PointDetailsOfASurveyOutsideTheProjectOffersNoNote) {
    const std::string project = WriteSite(Dir(), SiteShape{});
    CSiteView& view = OpenSite(project);
    // The survey opened again from outside the project, its label cancelled.
    const std::string copy = DataPath("copy.wsd");
    std::filesystem::copy_file(std::filesystem::path(Dir()) / "floor0-after.wsd", copy);
    // The Yes answers the question raised on opening the file. No label is queued, so the label
    // prompt is cancelled and the copy stays outside the project.
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(copy);
    Command(ID_OPEN_DATA_FILE);
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());
    // A SurveyIndex of -1 means the open data file is not one of the project's surveys, so the
    // project has no place for its notes.
    ASSERT_EQ(view.Session().Site().SurveyIndex(), -1);
    const _scandata point = view.Session().Survey().Data()->GetPointAt(0);
    Command(ID_POINT_DETAILS);
    TapPlan(view, point.x, point.y);
    ASSERT_NE(view.PointDetailsWindow(), nullptr);
    EXPECT_FALSE(view.PointDetailsWindow()->NoteField()->isEnabled());
    EXPECT_FALSE(view.PointDetailsWindow()->SaveNoteButton()->isEnabled());
    view.PointDetailsWindow()->close();
}

} // namespace
} // namespace wabrin::test
