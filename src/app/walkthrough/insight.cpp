// Walks through the added views of a survey on the simulated board and saves pictures of
// them for the README: a "before" and an "after" survey of the sample projection, Point
// Details of one point, the live spectrum during a sweep, and Compare With.
// Usage: wabrin-insight-walkthrough OUTPUT-FOLDER
#include "app/MainFrame.h"
#include "app/WabrinApp.h"
#include "link/ChannelTable.h"
#include "link/ReceiverState.h"
#include "plan/SitePlan.h"
#include "platform/Prompts.h"
#include "platform/SettingsProfile.h"
#include "survey/SiteData.h"
#include "ui/CommandIds.h"
#include "ui/PointDetails.h"
#include "ui/SiteView.h"
#include "ui/WabrinView.h"
#include "ui/WaitForEvents.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdio>

using namespace wabrin;

namespace {

void Tap(QWidget* pWidget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, pWidget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, pWidget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
    QCoreApplication::processEvents();
}

// Scrolls the plan pixel (x, y) to the middle of the view, as the surveyor would, and
// taps it there.
void TapPlan(CSiteView& view, int x, int y) {
    g_plan.SetCentreX(x);
    g_plan.SetCentreY(y);
    const QSize client = view.ClientSize();
    PlanPoint screen{};
    g_plan.PlanToScreen({x, y}, PlanRect{0, 0, client.width(), client.height()}, screen);
    Tap(view.viewport(), QPoint(screen.x, screen.y));
}

int Fail(const char* what) {
    std::fprintf(stderr, "wabrin-insight-walkthrough: %s\n", what);
    return 1;
}

// Rooms of the sample floor, in plan pixels.
constexpr int kWalk[][2] = {{180, 230}, {420, 230}, {660, 230}, {1020, 200}, {1150, 330},
                            {620, 460}, {300, 460}, {900, 460}, {150, 700},  {380, 700},
                            {750, 640}, {900, 780}, {1130, 700}};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: wabrin-insight-walkthrough OUTPUT-FOLDER\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    CSettingsProfile profile(work.filePath("profile.ini"));
    CProfileScope profileScope(profile);
    CScriptedPrompts prompts;
    CPromptsScope promptsScope(prompts);
    for (int index : {0, 5, 10, 14, 15, 16}) // channels 1, 6, 11, 36, 40, 44
        WriteChannelSelection(index, 1);

    AppOptions options;
    options.bSimulate = true;
    CWabrinApp app(options, /*bPacedSimulation=*/false);
    if (!app.InitInstance())
        return Fail("the collector did not start");
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1100, 800);
    QCoreApplication::processEvents();
    Tap(frame.StartupView(), QPoint(100, 100));
    CSiteView* pView = frame.SiteView();
    if (!pView)
        return Fail("no site view");
    const QString sample = QString::fromStdString(CWabrinApp::SampleFolder()) + "/sample.qpf";
    const QString plan = work.filePath("sample.qpf");
    QFile::copy(sample, plan);
    prompts.m_files.push_back(plan.toStdString());
    frame.Command(ID_OPEN_PROJECTION)->trigger();

    // The same walk twice: "before", then "after" (the board's readings wander between
    // sweeps as a walking surveyor's do).
    for (const char* name : {"Before.wsd", "After.wsd"}) {
        prompts.m_answers.push_back(MsgResult::No);
        prompts.m_files.push_back(work.filePath(name).toStdString());
        frame.Command(ID_OPEN_DATA_FILE)->trigger();
        if (!pView->m_bProjectionLoaded || !pView->m_pSiteData || pView->m_pSiteData->m_bOpenFailed)
            return Fail("the sample projection or a data file could not be opened");
        int nPoints = 0;
        for (const auto& [x, y] : kWalk) {
            TapPlan(*pView, x, y);
            ++nPoints;
            if (!WaitUntil([&] { return pView->m_pSiteData->GetPointCount() == nPoints; }, 60000))
                return Fail("a sweep did not end");
        }
    }

    // Point Details of the sixth point.
    frame.Command(ID_POINT_DETAILS)->trigger();
    TapPlan(*pView, kWalk[5][0] + 6, kWalk[5][1] - 4);
    CPointDetails* pDetails = pView->PointDetailsWindow();
    if (!pDetails)
        return Fail("no Point Details window");
    pDetails->resize(1000, 700);
    WaitUntil([] { return false; }, 200);
    if (!pDetails->grab().save(output.filePath("point-details.png")))
        return Fail("the Point Details picture could not be saved");
    pDetails->close();

    // Compare With the "before" survey.
    prompts.m_files.push_back(work.filePath("Before.wsd").toStdString());
    frame.Command(ID_COMPARE_WITH)->trigger();
    if (pView->Coverage().ComparedWith().empty())
        return Fail("no comparison");
    WaitUntil([] { return false; }, 200);
    if (!frame.grab().save(output.filePath("compare.png")))
        return Fail("the comparison picture could not be saved");
    std::printf("%s\n", qPrintable(frame.CompareSummary()));
    frame.Command(ID_VIEW_COVERAGE_MAP)->setChecked(false);

    // The live spectrum during one more sweep, caught half-way; the summary in the status bar.
    frame.Command(ID_LIVE_SPECTRUM)->trigger();
    TapPlan(*pView, 640, 400);
    const int nTotal = 6 * RecordsPerChannelFor(6);
    WaitUntil([&] { return g_receiverState.Readout().recordCount > nTotal * 2 / 3; }, 20000);
    WaitUntil([] { return false; }, 150);
    if (!frame.grab().save(output.filePath("live-spectrum.png")))
        return Fail("the live spectrum picture could not be saved");
    for (const char* name : {"point-details.png", "compare.png", "live-spectrum.png"})
        std::printf("%s\n", qPrintable(output.filePath(name)));
    return 0;
}
