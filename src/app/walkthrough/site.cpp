// Walks through a site project on the simulated board and saves a picture of the site
// view for the README: the sample projection and a new data file, File > New Site
// Project, Set Scale (two taps 24 m apart), a walk through the rooms, the survey added to
// the floor as "after", then the Coverage Map with its covered area and the scale bar.
// Usage: wabrin-site-walkthrough OUTPUT.png
#include "app/walkthrough/Walkthrough.h"
#include "plan/SitePlan.h"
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
    if (argc != 2) {
        std::fprintf(stderr, "Usage: wabrin-site-walkthrough OUTPUT.png\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    CWalkthrough walk(argc, argv, "wabrin-site-walkthrough", {0, 5, 10}); // channels 1, 6, 11
    if (!walk.Start(/*bPacedSimulation=*/false, QSize(1200, 800)) || !walk.OpenSample())
        return 1;
    CMainFrame& frame = walk.Frame();
    CSiteView& view = walk.View();
    CScriptedPrompts& prompts = walk.Prompts();
    // The plan undistorted, so that the scale bar is true across and down.
    frame.Command(ID_KEEP_PROPORTIONS)->setChecked(true);
    prompts.m_answers.push_back(MsgResult::No);
    prompts.m_files.push_back(walk.WorkPath(QStringLiteral("ground-after.wsd")).toStdString());
    frame.Command(ID_OPEN_DATA_FILE)->trigger();

    prompts.m_files.push_back(walk.WorkPath(QStringLiteral("site.wabrin")).toStdString());
    prompts.m_typed.push_back(InputAnswer{"Head office", 0});
    frame.Command(ID_NEW_SITE_PROJECT)->trigger();
    if (!view.Session().Site().Project() || !view.Session().Survey().Data() ||
        view.Session().Survey().Data()->m_bOpenFailed)
        return walk.Fail("the site project or the data file could not be made");

    // Set Scale: the left and right rooms of the top row, taken as 24 m apart.
    frame.Command(ID_SET_SCALE)->trigger();
    walk.TapPlan(kSampleRooms[0][0], kSampleRooms[0][1]);
    prompts.m_typed.push_back(InputAnswer{"24", 0});
    walk.TapPlan(kSampleRooms[2][0], kSampleRooms[2][1]);
    if (!view.Session().Site().MetresPerPixel())
        return walk.Fail("no scale");

    int nPoints = 0;
    for (const auto& [x, y] : kSampleRooms) {
        walk.TapPlan(x, y);
        ++nPoints;
        if (!WaitUntil([&] { return view.Session().Survey().Data()->GetPointCount() == nPoints; },
                       60000))
            return walk.Fail("a sweep did not end");
    }
    prompts.m_typed.push_back(InputAnswer{"after", 0});
    frame.Command(ID_ADD_SURVEY)->trigger();

    // The coverage map of the sample site on the fixed scale, with a radius that joins
    // the rooms, the whole floor in view and undistorted.
    frame.Command(ID_VIEW_COVERAGE_MAP)->setChecked(true);
    frame.CoveragePanel()->m_pRadius->setValue(250);
    frame.CoveragePanel()->m_pCoveredLevel->setValue(-60);
    if (!WaitUntil([&] { return view.Session().Coverage().Settled(); }, 60000))
        return walk.Fail("the coverage map was not drawn");
    frame.Command(ID_FIT_WHOLE_PLAN)->trigger();
    view.viewport()->update();
    WaitUntil([] { return false; }, 300);
    if (!frame.grab().save(output))
        return walk.Fail("the picture could not be saved");
    std::printf("%s\n%s\n", qPrintable(frame.CoveragePanel()->CoveredText()), qPrintable(output));
    return 0;
}
