// Walks through the added views of a survey on the simulated board and saves pictures of
// them for the README: a "before" and an "after" survey of the sample projection, Point
// Details of one point, the live spectrum during a sweep, and Compare With.
// Usage: wabrin-insight-walkthrough OUTPUT-FOLDER
#include "app/walkthrough/Walkthrough.h"
#include "link/ChannelTable.h"
#include "link/ReceiverState.h"
#include "survey/SiteData.h"
#include "ui/CommandIds.h"
#include "ui/PointDetails.h"
#include "ui/SiteView.h"
#include "ui/WaitForEvents.h"

#include <QAction>
#include <QDir>
#include <cstdio>

using namespace wabrin;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: wabrin-insight-walkthrough OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    // Channels 1, 6, 11, 36, 40, 44.
    CWalkthrough walk(argc, argv, "wabrin-insight-walkthrough", {0, 5, 10, 14, 15, 16});
    if (!walk.Start(/*bPacedSimulation=*/false, QSize(1100, 800)) || !walk.OpenSample())
        return 1;
    CMainFrame& frame = walk.Frame();
    CSiteView* pView = &walk.View();
    CScriptedPrompts& prompts = walk.Prompts();

    // The same walk twice: "before", then "after" (the board's readings wander between
    // sweeps as a walking surveyor's do).
    for (const char* name : {"Before.wsd", "After.wsd"}) {
        prompts.m_answers.push_back(MsgResult::No);
        prompts.m_files.push_back(walk.WorkPath(QString::fromLatin1(name)).toStdString());
        frame.Command(ID_OPEN_DATA_FILE)->trigger();
        if (!pView->Session().Survey().ProjectionLoaded() || !pView->Session().Survey().Data() ||
            pView->Session().Survey().Data()->m_bOpenFailed)
            return walk.Fail("the sample projection or a data file could not be opened");
        int nPoints = 0;
        for (const auto& [x, y] : kSampleRooms) {
            walk.TapPlan(x, y);
            ++nPoints;
            if (!WaitUntil(
                    [&] { return pView->Session().Survey().Data()->GetPointCount() == nPoints; },
                    60000))
                return walk.Fail("a sweep did not end");
        }
    }

    // Point Details of the sixth point.
    frame.Command(ID_POINT_DETAILS)->trigger();
    walk.TapPlan(kSampleRooms[5][0] + 6, kSampleRooms[5][1] - 4);
    CPointDetails* pDetails = pView->PointDetailsWindow();
    if (!pDetails)
        return walk.Fail("no Point Details window");
    pDetails->resize(1000, 700);
    WaitUntil([] { return false; }, 200);
    if (!pDetails->grab().save(output.filePath("point-details.png")))
        return walk.Fail("the Point Details picture could not be saved");
    pDetails->close();

    // Compare With the "before" survey.
    prompts.m_files.push_back(walk.WorkPath(QStringLiteral("Before.wsd")).toStdString());
    frame.Command(ID_COMPARE_WITH)->trigger();
    WaitUntil([&] { return pView->Session().Coverage().ComparisonSettled(); }, 60000);
    if (pView->Session().Coverage().ComparedWith().empty())
        return walk.Fail("no comparison");
    WaitUntil([] { return false; }, 200);
    if (!frame.grab().save(output.filePath("compare.png")))
        return walk.Fail("the comparison picture could not be saved");
    std::printf("%s\n", qPrintable(frame.CompareSummary()));
    frame.Command(ID_VIEW_COVERAGE_MAP)->setChecked(false);

    // The live spectrum during one more sweep, caught half-way; the summary in the status bar.
    frame.Command(ID_LIVE_SPECTRUM)->trigger();
    walk.TapPlan(640, 400);
    const int nTotal = 6 * RecordsPerChannelFor(6);
    WaitUntil([&] { return g_receiverState.Readout().recordCount > nTotal * 2 / 3; }, 20000);
    WaitUntil([] { return false; }, 150);
    if (!frame.grab().save(output.filePath("live-spectrum.png")))
        return walk.Fail("the live spectrum picture could not be saved");
    for (const char* name : {"point-details.png", "compare.png", "live-spectrum.png"})
        std::printf("%s\n", qPrintable(output.filePath(name)));
    return 0;
}
