// Walks through a short survey on the simulated board and saves a picture of the
// collector's window for the README: the sample projection, a new data file, three
// channels ticked, four points recorded along a path. With COVERAGE.png it then lets the
// fifth sweep end and saves the window again with the Coverage Map on.
// Usage: wabrin-walkthrough OUTPUT.png [COVERAGE.png]
#include "app/MainFrame.h"
#include "app/WabrinApp.h"
#include "link/ChannelTable.h"
#include "link/ReceiverState.h"
#include "platform/Prompts.h"
#include "platform/SettingsProfile.h"
#include "survey/SiteData.h"
#include "ui/CommandIds.h"
#include "ui/CoveragePanel.h"
#include "ui/SiteView.h"
#include "ui/WabrinView.h"
#include "ui/WaitForEvents.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QSpinBox>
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

int Fail(const char* what) {
    std::fprintf(stderr, "wabrin-walkthrough: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "Usage: wabrin-walkthrough OUTPUT.png [COVERAGE.png]\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work; // the surveyor's files and a profile of its own
    CSettingsProfile profile(work.filePath("profile.ini"));
    CProfileScope profileScope(profile);
    CScriptedPrompts prompts;
    CPromptsScope promptsScope(prompts);
    for (int index : {0, 5, 10}) // channels 1, 6 and 11
        WriteChannelSelection(index, 1);

    AppOptions options;
    options.bSimulate = true;
    CWabrinApp app(options);
    if (!app.InitInstance())
        return Fail("the collector did not start");
    CMainFrame& frame = *app.MainFrame();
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
    prompts.m_answers.push_back(MsgResult::No);
    prompts.m_files.push_back(work.filePath("Data.wsd").toStdString());
    frame.Command(ID_OPEN_DATA_FILE)->trigger();
    if (!pView->m_bProjectionLoaded || !pView->m_pSiteData || pView->m_pSiteData->m_bOpenFailed)
        return Fail("the sample projection or the data file could not be opened");

    // Four taps around the middle of the view (each centres the plan on itself), each waiting for
    // its sweep.
    const QSize client = pView->ClientSize();
    const QPoint taps[] = {{client.width() / 2 - 160, client.height() / 2 + 90},
                           {client.width() / 2 + 170, client.height() / 2 - 10},
                           {client.width() / 2 - 30, client.height() / 2 - 140},
                           {client.width() / 2 + 150, client.height() / 2 + 120}};
    int nPoints = 0;
    for (const QPoint& at : taps) {
        Tap(pView->viewport(), at);
        ++nPoints;
        if (!WaitUntil([&] { return pView->m_pSiteData->GetPointCount() == nPoints; }, 60000))
            return Fail("a sweep did not end");
    }
    // One more sweep, caught half-way, so the live readouts show.
    Tap(pView->viewport(), QPoint(client.width() / 2 + 20, client.height() / 2 + 20));
    WaitUntil([] { return g_receiverState.Readout().recordCount > 400; }, 20000);
    WaitUntil([] { return false; }, 300); // the readouts repaint every ten readings
    if (!frame.grab().save(output))
        return Fail("the picture could not be saved");
    std::printf("%s\n", qPrintable(output));
    if (argc < 3)
        return 0;

    // The coverage map of the five points: the simulated board's powers differ little, so
    // on the automatic scale, and with a radius that joins the rooms.
    if (!WaitUntil([&] { return pView->m_pSiteData->GetPointCount() == nPoints + 1; }, 60000))
        return Fail("a sweep did not end");
    frame.Command(ID_VIEW_COVERAGE_MAP)->setChecked(true);
    frame.CoveragePanel()->m_pScale->setCurrentIndex(1);
    frame.CoveragePanel()->m_pRadius->setValue(250);
    WaitUntil([] { return false; }, 300);
    const QString coverage = QString::fromLocal8Bit(argv[2]);
    if (!frame.grab().save(coverage))
        return Fail("the coverage picture could not be saved");
    std::printf("%s\n", qPrintable(coverage));
    return 0;
}
