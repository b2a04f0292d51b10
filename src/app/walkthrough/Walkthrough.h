// The start-up the README's walkthrough programs share: a Qt application, a profile and
// scripted prompts of their own in a temporary folder, the chosen channels ticked, the
// collector on the simulated board, the site view reached by a tap, and taps on it.
#pragma once

#include "app/MainFrame.h"
#include "app/WabrinApp.h"
#include "platform/Prompts.h"
#include "platform/SettingsProfile.h"

#include <QApplication>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

namespace wabrin {

class CSiteView;

// Rooms of the sample floor, in plan pixels: a walk through the sample projection.
inline constexpr int kSampleRooms[][2] = {
    {180, 230}, {420, 230}, {660, 230}, {1020, 200}, {1150, 330}, {620, 460}, {300, 460},
    {900, 460}, {150, 700}, {380, 700}, {750, 640},  {900, 780},  {1130, 700}};

class CWalkthrough {
public:
    // name begins every message; channels are indices into the channel table.
    CWalkthrough(int& argc, char** argv, const char* name, std::initializer_list<int> channels);

    // The collector started (with the frame at size, if given) and on the site view; false
    // after the reason on stderr.
    bool Start(bool bPacedSimulation, QSize size = QSize());
    // Prints the reason and gives the exit status.
    int Fail(const char* what) const;

    CMainFrame& Frame() { return *m_pApp->MainFrame(); }
    CSiteView& View() { return *m_pView; }
    CScriptedPrompts& Prompts() { return m_prompts; }
    // A path in the walk's own folder.
    QString WorkPath(const QString& name) const { return m_work.filePath(name); }
    // The sample projection copied to the walk's folder, and opened through its command;
    // false after the reason.
    bool OpenSample();

    static void Tap(QWidget* pWidget, QPoint at);
    // Scrolls the plan pixel (x, y) to the middle of the view, as the surveyor would, and
    // taps it there.
    void TapPlan(int x, int y);

private:
    QApplication m_application;
    QTemporaryDir m_work;
    CSettingsProfile m_profile;
    CProfileScope m_profileScope;
    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope;
    const char* m_name;
    std::unique_ptr<CWabrinApp> m_pApp;
    CSiteView* m_pView = nullptr;
};

} // namespace wabrin
