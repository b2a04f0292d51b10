/*
 * Drives the collector for scripted walkthroughs. The constructor sets up a Qt application, a
 * profile file in a temporary folder and scripted prompts, then ticks the chosen channels. Start
 * launches the app on the simulated board and taps through to the site view. It must run before
 * View, OpenSample or TapPlan, which use the view pointer it sets. Scripted file answers are
 * queued on the prompts before each command is triggered.
 */
#include "app/walkthrough/Walkthrough.h"

#include "link/ChannelTable.h"
#include "plan/SitePlan.h"
#include "ui/CommandIds.h"
#include "ui/SiteView.h"
#include "ui/WabrinView.h"
#include "ui/WaitForEvents.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <cstdio>

namespace wabrin {

// Members start in declaration order, so m_work exists before m_profile takes a path in it, and
// each scope is made after the object it installs.
CWalkthrough::CWalkthrough(int& argc, char** argv, const char* name,
                           std::initializer_list<int> channels)
    : m_application(argc, argv), m_profile(m_work.filePath("profile.ini")),
      m_profileScope(m_profile), m_promptsScope(m_prompts), m_name(name) {
    for (int index : channels)
        WriteChannelSelection(index, 1);
}

int CWalkthrough::Fail(const char* what) const {
    std::fprintf(stderr, "%s: %s\n", m_name, what);
    return 1;
}

bool CWalkthrough::Start(bool bPacedSimulation, QSize size) {
    AppOptions options;
    options.bSimulate = true;
    // The board measures the sample floor's simulated site where the walk taps.
    options.strSite = WABRIN_RES_DIR "/sample-site.json";
    m_pApp = std::make_unique<CWabrinApp>(options, bPacedSimulation);
    if (!m_pApp->InitInstance())
        return Fail("the collector did not start"), false;
    if (size.isValid())
        Frame().resize(size);
    QCoreApplication::processEvents();
    // The tap on the start-up view is what brings up the site view, so the site view pointer is
    // read only after it.
    Tap(Frame().StartupView(), QPoint(100, 100));
    m_pView = Frame().SiteView();
    if (!m_pView)
        return Fail("no site view"), false;
    return true;
}

bool CWalkthrough::OpenSample() {
    const QString sample = QString::fromStdString(CWabrinApp::SampleFolder()) + "/sample.qpf";
    const QString plan = WorkPath(QStringLiteral("sample.qpf"));
    // If the copy fails, the load check below reports it.
    QFile::copy(sample, plan);
    m_prompts.m_files.push_back(plan.toStdString());
    Frame().Command(ID_OPEN_PROJECTION)->trigger();
    // The projection loads in the background; ProjectionLoaded is only meaningful once the plan
    // has settled.
    WaitUntil([&] { return m_pView->Session().Survey().PlanSettled(); });
    if (!m_pView->Session().Survey().ProjectionLoaded())
        return Fail("the sample projection could not be opened"), false;
    return true;
}

void CWalkthrough::Tap(QWidget* pWidget, QPoint at) {
    // Both events are delivered synchronously, and processing events afterwards lets the work they
    // queue run before the caller checks.
    QMouseEvent press(QEvent::MouseButtonPress, at, pWidget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, pWidget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
    QCoreApplication::processEvents();
}

void CWalkthrough::TapPlan(int x, int y) {
    // Centring on the point first places it in the middle of the view, so PlanToScreen over the
    // full client rectangle gives where to tap.
    g_plan.SetCentreX(x);
    g_plan.SetCentreY(y);
    const QSize client = m_pView->ClientSize();
    PlanPoint screen{};
    g_plan.PlanToScreen({x, y}, PlanRect{0, 0, client.width(), client.height()}, screen);
    Tap(m_pView->viewport(), QPoint(screen.x, screen.y));
}

} // namespace wabrin
