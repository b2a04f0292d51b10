// Walks through a short survey on the simulated board and saves a picture of the
// collector's window for the README: the sample projection, a new data file, three
// channels ticked, four points recorded along a path. With COVERAGE.png it then lets the
// fifth sweep end and saves the window again with the Coverage Map on.
// Usage: wabrin-walkthrough OUTPUT.png [COVERAGE.png]
#include "app/walkthrough/Walkthrough.h"
#include "link/ReceiverState.h"
#include "survey/SiteData.h"
#include "ui/CommandIds.h"
#include "ui/CoveragePanel.h"
#include "ui/SiteView.h"
#include "ui/WaitForEvents.h"

#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include <cstdio>

using namespace wabrin;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "Usage: wabrin-walkthrough OUTPUT.png [COVERAGE.png]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    CWalkthrough walk(argc, argv, "wabrin-walkthrough", {0, 5, 10}); // channels 1, 6 and 11
    if (!walk.Start(/*bPacedSimulation=*/true) || !walk.OpenSample())
        return 1;
    CMainFrame& frame = walk.Frame();
    CSiteView* pView = &walk.View();
    walk.Prompts().m_answers.push_back(MsgResult::No);
    walk.Prompts().m_files.push_back(walk.WorkPath(QStringLiteral("Data.wsd")).toStdString());
    frame.Command(ID_OPEN_DATA_FILE)->trigger();
    if (!pView->Session().Survey().Data() || pView->Session().Survey().Data()->m_bOpenFailed)
        return walk.Fail("the data file could not be opened");

    // Four taps around the middle of the view (each centres the plan on itself), each waiting for
    // its sweep.
    const QSize client = pView->ClientSize();
    const QPoint taps[] = {{client.width() / 2 - 160, client.height() / 2 + 90},
                           {client.width() / 2 + 170, client.height() / 2 - 10},
                           {client.width() / 2 - 30, client.height() / 2 - 140},
                           {client.width() / 2 + 150, client.height() / 2 + 120}};
    int nPoints = 0;
    for (const QPoint& at : taps) {
        CWalkthrough::Tap(pView->viewport(), at);
        ++nPoints;
        if (!WaitUntil([&] { return pView->Session().Survey().Data()->GetPointCount() == nPoints; },
                       60000))
            return walk.Fail("a sweep did not end");
    }
    // One more sweep, caught half-way, so the live readouts show.
    CWalkthrough::Tap(pView->viewport(), QPoint(client.width() / 2 + 20, client.height() / 2 + 20));
    WaitUntil([] { return g_receiverState.Readout().recordCount > 400; }, 20000);
    WaitUntil([] { return false; }, 300); // the readouts repaint every ten readings
    if (!frame.grab().save(output))
        return walk.Fail("the picture could not be saved");
    std::printf("%s\n", qPrintable(output));
    if (argc < 3)
        return 0;

    // The coverage map of the five points of the sample site, on the fixed scale, with a
    // radius that joins the rooms.
    if (!WaitUntil([&] { return pView->Session().Survey().Data()->GetPointCount() == nPoints + 1; },
                   60000))
        return walk.Fail("a sweep did not end");
    frame.Command(ID_VIEW_COVERAGE_MAP)->setChecked(true);
    frame.CoveragePanel()->m_pRadius->setValue(250);
    if (!WaitUntil([&] { return pView->Session().Coverage().Settled(); }, 60000))
        return walk.Fail("the coverage map was not drawn");
    WaitUntil([] { return false; }, 300);
    const QString coverage = QString::fromLocal8Bit(argv[2]);
    if (!frame.grab().save(coverage))
        return walk.Fail("the coverage picture could not be saved");
    std::printf("%s\n", qPrintable(coverage));
    return 0;
}
