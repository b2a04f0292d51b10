// A running collector for GUI tests: the application object with a temporary
// profile, scripted prompts and the simulated board on a pseudo-terminal at full
// speed, on the offscreen platform.
#pragma once

#include "app/BoardLink.h"
#include "app/MainFrame.h"
#include "app/WabrinApp.h"
#include "link/ChannelTable.h"
#include "link/Com.h"
#include "link/ReceiverState.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "platform/SettingsProfile.h"
#include "sim/SimBoardRunner.h"
#include "ui/CommandIds.h"
#include "ui/SiteView.h"
#include "ui/WabrinView.h"
#include "ui/WaitForEvents.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>

namespace wabrin::test {

// Back to a freshly built object, for globals of the collector that cannot be
// assigned (the projection): destroyed and built again in place.
template <class T> void Rebuild(T& global) {
    global.~T();
    new (&global) T();
}

// Every global of the collector that a test can change, as at program start.
inline void ResetGlobals() {
    g_receiverState.Reset();
    g_plan = CSitePlan();
    Rebuild(g_projection);
}

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_pProfile = std::make_unique<CSettingsProfile>(m_dir.filePath("profile.ini"));
        SetProfile(m_pProfile.get());
        SetPrompts(&m_prompts);
        ResetGlobals();
    }

    void TearDown() override {
        m_pApp.reset(); // link stopped, port closed, windows gone
        SetPrompts(nullptr);
        SetProfile(nullptr);
        CCom::SetPortOverride("");
        ResetGlobals();
    }

    // Starts the collector; by default on the simulated board.
    void Start(AppOptions options = SimulatedBoard()) {
        m_pApp = std::make_unique<CWabrinApp>(options, /*bPacedSimulation=*/false);
        ASSERT_TRUE(m_pApp->InitInstance());
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitForPlan()); // a projection among the files to open
    }

    static AppOptions SimulatedBoard() {
        AppOptions options;
        options.bSimulate = true;
        return options;
    }

    CMainFrame& Frame() { return *m_pApp->MainFrame(); }

    // The surveyor's first tap on the start-up view.
    CSiteView& TapToSiteView() {
        QTest::mouseClick(Frame().StartupView(), Qt::LeftButton, {}, QPoint(50, 100));
        QCoreApplication::processEvents();
        return *Frame().SiteView();
    }

    // How many frames of a command the collector has sent the simulated board.
    int CommandsSent(std::uint8_t nCommand) const {
        const std::vector<std::uint8_t> bytes = m_pApp->Link()->Simulator()->ReceivedBytes();
        int n = 0;
        for (std::size_t i = 0; i + 2 < bytes.size(); ++i)
            n += bytes[i] == 0x11 && bytes[i + 1] == 0x12 && bytes[i + 2] == nCommand;
        return n;
    }

    // Runs a command; one that opens a projection (a floor's, an imported one) or a
    // comparison has shown it when this returns.
    void Command(int nId) {
        Frame().Command(nId)->trigger();
        EXPECT_TRUE(WaitForPlan());
        const CSiteView* pView = Frame().SiteView();
        EXPECT_TRUE(!pView ||
                    WaitUntil([&] { return pView->Session().Coverage().ComparisonSettled(); }));
    }

    // Until no projection is being opened (it is read off the UI thread) and the work
    // files of the one shown are written.
    bool WaitForPlan() {
        const CSiteView* pView = Frame().SiteView();
        return !pView || WaitUntil([&] { return pView->Session().Survey().PlanSettled(); });
    }

    // The sample projection, copied so that its work files land in the test's folder.
    std::string SampleProjection() {
        const QString copy = m_dir.filePath("sample.qpf");
        if (!QFile::exists(copy))
            QFile::copy(QStringLiteral(WABRIN_SOURCE_DIR "/res/sample.qpf"), copy);
        return copy.toStdString();
    }

    void OpenProjection(const std::string& path) {
        m_prompts.m_files.push_back(path);
        Command(ID_OPEN_PROJECTION);
    }

    // Answers No to "open an existing file?" and accepts the Save As dialog with path.
    void NewDataFile(const std::string& path) {
        m_prompts.m_answers.push_back(MsgResult::No);
        m_prompts.m_files.push_back(path);
        Command(ID_OPEN_DATA_FILE);
    }

    std::string DataPath(const char* name = "Data.wsd") {
        return m_dir.filePath(QString::fromLatin1(name)).toStdString();
    }

    static void SelectChannels(std::initializer_list<int> indices) {
        for (int i = 0; i < 26; ++i)
            WriteChannelSelection(i, 0);
        for (int i : indices)
            WriteChannelSelection(i, 1);
    }

    // Until the coverage layer shows the grid of the survey as it is now (a full
    // recompute runs on a worker thread; its grid comes with an event).
    static bool WaitForMap(const CSiteView& view) {
        return WaitUntil([&] { return view.Session().Coverage().Settled(); });
    }

    // What the view shows, through its own paint.
    static QImage Grab(CSiteView& view) {
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsProfile> m_pProfile;
    CScriptedPrompts m_prompts;
    std::unique_ptr<CWabrinApp> m_pApp;
};

} // namespace wabrin::test
