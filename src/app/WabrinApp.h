// CWabrinApp: the collector's start-up and shutdown. It makes the main frame, starts
// the board link during the frame's creation and shows the window maximised; at the
// end the link is stopped and the port closed before the windows go.
#pragma once

#include "app/Options.h"
#include "app/WabrinDoc.h"
#include "session/CollectorSession.h"

#include <memory>
#include <string>

namespace wabrin {

class CBoardLink;
class CMainFrame;

class CWabrinApp {
public:
    // bPacedSimulation: the simulated board keeps a real board's line rate (tests and
    // benchmarks run it at full speed).
    explicit CWabrinApp(AppOptions options, bool bPacedSimulation = true);
    ~CWabrinApp();
    CWabrinApp(const CWabrinApp&) = delete;
    CWabrinApp& operator=(const CWabrinApp&) = delete;

    // False when the frame cannot be made: the program ends.
    bool InitInstance();
    void ExitInstance();
    void OnAppAbout();

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    CBoardLink* Link() const { return m_pLink.get(); }

    // Where the file dialogs start with --simulate: the folder of the sample projection.
    static std::string SampleFolder();

private:
    AppOptions m_options;
    bool m_bPacedSimulation;
    CWabrinDoc m_doc;
    CCollectorSession m_session; // before the frame, which shows it: it goes after
    std::unique_ptr<CBoardLink> m_pLink;
    std::unique_ptr<CMainFrame> m_pFrame;
};

} // namespace wabrin
