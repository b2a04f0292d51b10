// CMainFrame: the collector's one window. Toolbar, menus and status bar around the
// view: the start-up view first, the site view from the surveyor's first tap on.
#pragma once

#include "ui/PrintCommand.h"

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <string>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;

namespace wabrin {

class CCollectorSession;
class CCoveragePanel;
class CLiveSpectrum;
class CSitePanel;
class CSiteView;
class CWabrinView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // session: what the collector has open; it outlives the frame.
    explicit CMainFrame(CCollectorSession& session, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // Builds the toolbar, the status bar and the menus; false when one cannot be made.
    bool OnCreate();
    // The folder the site view's file dialogs start in.
    void SetDialogFolder(std::string strFolder) { m_strDialogFolder = std::move(strFolder); }

    // The first tap on the start-up view: the site view becomes the view for good.
    void SwitchToSiteView();

    QAction* Command(int nId) const; // the action of a command number, or nullptr
    CWabrinView* StartupView() const { return m_pStartupView; }
    CSiteView* SiteView() const { return m_pSiteView; }
    CCollectorSession& Session() const { return m_session; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    CCoveragePanel* CoveragePanel() const { return m_pCoveragePanel; }
    QDockWidget* CoverageDock() const { return m_pCoverageDock; }
    CPrintCommand& Print() const { return *m_pPrint; }
    CLiveSpectrum* LiveSpectrum() const { return m_pSpectrum; }
    QDockWidget* LiveSpectrumDock() const { return m_pSpectrumDock; }
    // The floor switcher, shown while a site project is open.
    CSitePanel* SitePanel() const { return m_pSitePanel; }
    QDockWidget* SiteDock() const { return m_pSiteDock; }
    // The last comparison's summary line in the status bar (empty before any).
    QString CompareSummary() const;

signals:
    void aboutRequested();
    // The site view's recording position (plan pixels), as each record tap sets it.
    void recordingPositionSet(int nPlanX, int nPlanY);

private:
    QAction* AddCommand(int nId, const char* icon, const QString& strTip, const QString& strPrompt);
    void CreateMenus();
    void CreateStatusBar();
    void OnHelpTopics();
    void CreateCoveragePanel();
    // View > Coverage Map: the layer and its panel on or off.
    void OnCoverageMap(bool bOn);
    void OnCoverageSettings();
    void OnCoverageChanged();
    // View > Large Icons: 32-pixel toolbar icons for fingers on a tablet, kept in the
    // profile; off, the 16-pixel icons of the toolbar.
    void OnLargeIcons(bool bLarge);
    // View > Fit Whole Plan, Zoom Out Below 100 % and Keep Proportions (kept in the profile).
    void CreateWholePlanCommands(QMenu* pView);
    // The view the frame shows, for Print and Print Preview.
    std::pair<QSize, CPrintCommand::ViewPainter> ActiveViewForPrinting() const;
    // The added views of the survey in the View menu (MainFrameInsight.cpp).
    void CreateInsightMenu(QMenu* pView);
    void ConnectInsightCommands();
    void OnChannels();
    void OnCompareWith();
    void OnComparisonShown();
    void ShowCompareSummary();
    // The site project's commands and the floor switcher (MainFrameSite.cpp).
    void CreateSiteCommands(QMenu* pFile, QMenu* pView);
    void ConnectSiteCommands();
    void OnSiteChanged();
    void ShowCoveredArea();

    CCollectorSession& m_session;
    QStackedWidget* m_pViews = nullptr;
    CWabrinView* m_pStartupView = nullptr;
    CSiteView* m_pSiteView = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QDockWidget* m_pCoverageDock = nullptr;
    CCoveragePanel* m_pCoveragePanel = nullptr;
    CPrintCommand* m_pPrint = nullptr;
    std::map<int, QAction*> m_commands;
    std::string m_strDialogFolder;
    QDockWidget* m_pSpectrumDock = nullptr;
    CLiveSpectrum* m_pSpectrum = nullptr;
    QLabel* m_pCompareSummary = nullptr;
    QDockWidget* m_pSiteDock = nullptr;
    CSitePanel* m_pSitePanel = nullptr;
};

} // namespace wabrin
