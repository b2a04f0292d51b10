/*
 * Builds the collector's single window around a stacked widget that starts on the start-up view
 * and, from the first switch on, shows a site view created at that moment. OnCreate must run after
 * construction: it builds the toolbar, the status bar, the coverage dock and the menus in that
 * order, because the menu handlers read the toolbar and the coverage panel. Each command's QAction
 * is kept in m_commands by command number. The site-view commands start disabled; SwitchToSiteView
 * connects them to the new view and enables them. The session's coverage model is driven from the
 * panel and from View > Coverage Map, and it reports back through its changed signal.
 */
#include "app/MainFrame.h"

#include "coverage/MapArea.h"

#include "session/CollectorSession.h"
#include "ui/CommandIds.h"
#include "ui/CoveragePanel.h"
#include "ui/PrintCommand.h"
#include "ui/ReportCommand.h"
#include "ui/Resources.h"
#include "ui/SiteView.h"
#include "ui/WabrinView.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>

#include "plan/SitePlan.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"

namespace wabrin {
namespace {
// Profile section and entries that hold the Large Icons and Keep Proportions choices as 1 or 0.
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kLargeIconsEntry = "LargeIcons";
constexpr const char* kKeepProportionsEntry = "KeepProportions";
// Commands the site view handles: off while the start-up view is shown.
constexpr int kSiteCommands[] = {ID_OPEN_PROJECTION,  ID_OPEN_DATA_FILE,    ID_SCAN_LIST,
                                 ID_ZOOM_IN,          ID_ZOOM_OUT,          ID_SNAPSHOT,
                                 ID_INFO_MODE,        ID_VIEW_COVERAGE_MAP, ID_SET_SCALE,
                                 ID_NEW_SITE_PROJECT, ID_OPEN_SITE_PROJECT, ID_ADD_FLOOR,
                                 ID_ADD_SURVEY,       ID_IMPORT_PLAN};
} // namespace

CMainFrame::CMainFrame(CCollectorSession& session, QWidget* pParent)
    : QMainWindow(pParent), m_session(session) {
    setWindowTitle(QStringLiteral("Wabrin"));
    setWindowIcon(ResourceIcon("wabrin"));
    m_pViews = new QStackedWidget(this);
    m_pStartupView = new CWabrinView(m_pViews);
    m_pViews->addWidget(m_pStartupView);
    setCentralWidget(m_pViews);
    m_pStartupView->setWhatsThis(
        QStringLiteral("The start-up view: the board's firmware and serial number. "
                       "Tap it to reach the site view."));
    // A tap on the start-up view switches the frame to the site view.
    connect(m_pStartupView, &CWabrinView::tapped, this, &CMainFrame::SwitchToSiteView);
    // The print command gets two callbacks: one for the view to print now, and one for a
    // whole-plan printout that exists only while the site view is the current page and is nullopt
    // otherwise.
    m_pPrint = new CPrintCommand(
        this, [this] { return ActiveViewForPrinting(); },
        [this]() -> std::optional<PlanPrintout> {
            if (m_pSiteView && m_pViews->currentWidget() == m_pSiteView)
                return m_pSiteView->WholePlanPrintout();
            return std::nullopt;
        });
}

CMainFrame::~CMainFrame() = default;

// Returns a page size and a painter for that page. For the site view, the painter draws an image
// rendered now and captured by value. For the start-up view, the painter captures this and draws
// when it is called, so the frame must still exist at that point.
std::pair<QSize, CPrintCommand::ViewPainter> CMainFrame::ActiveViewForPrinting() const {
    if (m_pSiteView && m_pViews->currentWidget() == m_pSiteView) {
        // The site view as it shows now, before a projection is open (after, its whole plan
        // is printed).
        const QImage picture = m_pSiteView->Render();
        return {picture.size(), [picture](QPainter& dc) { dc.drawImage(0, 0, picture); }};
    }
    // The start-up view paints itself on the page, so its banner stays text.
    const QSize size = m_pStartupView->size();
    return {size, [this, size](QPainter& dc) {
                m_pStartupView->OnDraw(dc, size.width(), size.height());
            }};
}

QAction* CMainFrame::AddCommand(int nId, const char* icon, const QString& strTip,
                                const QString& strPrompt) {
    auto* pAction = new QAction(ResourceIcon(icon), strTip, this);
    pAction->setToolTip(strTip);
    pAction->setStatusTip(strPrompt);
    // With no prompt, the tip doubles as the What's This text; Location Information is passed an
    // empty prompt, so it explains itself with its own tip.
    pAction->setWhatsThis(strPrompt.isEmpty() ? strTip : strPrompt);
    // The command number is stored in the action's data. m_commands[nId] replaces any action
    // stored earlier under the same number.
    pAction->setData(nId);
    m_pToolBar->addAction(pAction);
    m_commands[nId] = pAction;
    return pAction;
}

// Always returns true. The toolbar has to exist before CreateMenus, which takes its toggle action
// and resizes its icons. The coverage panel has to exist before the menus too, because Export
// Report and the coverage handlers read it.
bool CMainFrame::OnCreate() {
    m_pToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar"));
    // 16 pixels is the Large Icons off size; CreateMenus may switch to 32 from the profile.
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pToolBar->setMovable(true);
    AddCommand(ID_OPEN_PROJECTION, "open-projection", QStringLiteral("Open Projection"),
               QStringLiteral("Open a projection file"));
    AddCommand(ID_OPEN_DATA_FILE, "open-data", QStringLiteral("Open Data File"),
               QStringLiteral("Open a data file"));
    AddCommand(ID_SCAN_LIST, "scan-list", QStringLiteral("Scan List"), QStringLiteral("Scan List"));
    m_pToolBar->addSeparator();
    AddCommand(ID_ZOOM_IN, "zoom-in", QStringLiteral("Zoom In"), QStringLiteral("Zoom in"));
    AddCommand(ID_ZOOM_OUT, "zoom-out", QStringLiteral("Zoom Out"), QStringLiteral("Zoom out"));
    AddCommand(ID_SNAPSHOT, "snapshot", QStringLiteral("Snapshot"),
               QStringLiteral("Takes a snapshot of the screen"));
    m_pToolBar->addSeparator();
    AddCommand(ID_INFO_MODE, "inspect", QStringLiteral("Location Information"), QString());
    QAction* pAbout = AddCommand(ID_APP_ABOUT, "about", QStringLiteral("About"),
                                 QStringLiteral("Display program information and version"));
    // The About action only emits aboutRequested; whatever is connected to that signal shows the
    // dialog.
    connect(pAbout, &QAction::triggered, this, &CMainFrame::aboutRequested);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    CreateStatusBar();
    CreateCoveragePanel();
    CreateMenus();
    // Runs last because ID_VIEW_COVERAGE_MAP and the site-project ids only enter m_commands in
    // CreateMenus. Every id in kSiteCommands must be present by now, since operator[] would
    // otherwise add a null entry.
    for (int nId : kSiteCommands)
        m_commands[nId]->setEnabled(false);
    return true;
}

void CMainFrame::CreateStatusBar() {
    // The prompt area, then the key-lock indicators.
    QStatusBar* pBar = statusBar();
    pBar->showMessage(QStringLiteral("Ready"));
    for (const char* text : {"CAP", "NUM", "SCRL"}) {
        auto* pPane = new QLabel(QString::fromLatin1(text), pBar);
        pPane->setEnabled(false); // key-lock states are not readable on every platform
        pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pBar->addPermanentWidget(pPane);
    }
}

void CMainFrame::CreateMenus() {
    QMenu* pFile = menuBar()->addMenu(QStringLiteral("&File"));
    // The three print entries call the print command object directly, not the frame.
    QAction* pPrint =
        pFile->addAction(QStringLiteral("&Print..."), m_pPrint, &CPrintCommand::OnFilePrint);
    pPrint->setShortcut(QKeySequence::Print);
    pPrint->setStatusTip(QStringLiteral("Print the active view (the site view: its whole plan)"));
    m_commands[ID_FILE_PRINT] = pPrint;
    QAction* pPreview = pFile->addAction(QStringLiteral("Print Pre&view"), m_pPrint,
                                         &CPrintCommand::OnFilePrintPreview);
    pPreview->setStatusTip(QStringLiteral("Display full pages"));
    m_commands[ID_FILE_PRINT_PREVIEW] = pPreview;
    QAction* pSetup = pFile->addAction(QStringLiteral("P&rint Setup..."), m_pPrint,
                                       &CPrintCommand::OnFilePrintSetup);
    pSetup->setStatusTip(QStringLiteral("Change the printer and printing options"));
    m_commands[ID_FILE_PRINT_SETUP] = pSetup;
    pFile->addSeparator();
    QMenu* pView = menuBar()->addMenu(QStringLiteral("&View"));
    // Site-project entries go into File between Print Setup and Export Report, and into View ahead
    // of the toggles below.
    CreateSiteCommands(pFile, pView);
    QAction* pReport = pFile->addAction(QStringLiteral("Export &Report..."), this, [this] {
        const CSiteSession& site = m_session.Site();
        // The report gets the open project's path, or an empty string when no project is open.
        const std::string project = site.Project() ? site.ProjectPath() : std::string();
        // A returned path means the PDF was written, and it is announced in the status bar;
        // nullopt leaves the bar unchanged.
        if (const std::optional<std::string> pdf =
                OnExportReport(m_strDialogFolder, m_pCoveragePanel->Settings(), this, project))
            statusBar()->showMessage(
                QStringLiteral("Report written to %1").arg(QString::fromStdString(*pdf)));
    });
    pReport->setStatusTip(
        QStringLiteral("Write the PDF report of the site project open (or of one to choose)"));
    m_commands[ID_EXPORT_REPORT] = pReport;
    pFile->addSeparator();
    QAction* pExit = pFile->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    pExit->setStatusTip(QStringLiteral("Quit the application"));
    m_commands[ID_APP_EXIT] = pExit;

    // Qt's toggle action follows the toolbar's visibility both ways, so hiding the toolbar by
    // other means unchecks it.
    QAction* pToolbar = m_pToolBar->toggleViewAction();
    pToolbar->setText(QStringLiteral("&Toolbar"));
    pToolbar->setStatusTip(QStringLiteral("Show or hide the toolbar"));
    pView->addAction(pToolbar);
    m_commands[ID_VIEW_TOOLBAR] = pToolbar;
    QAction* pStatus = pView->addAction(QStringLiteral("&Status Bar"));
    pStatus->setCheckable(true);
    // Checked at start because the status bar starts visible; unchecking it hides the bar through
    // setVisible.
    pStatus->setChecked(true);
    pStatus->setStatusTip(QStringLiteral("Show or hide the status bar"));
    connect(pStatus, &QAction::toggled, statusBar(), &QWidget::setVisible);
    m_commands[ID_VIEW_STATUS_BAR] = pStatus;
    QAction* pCoverage = pView->addAction(QStringLiteral("&Coverage Map"));
    pCoverage->setCheckable(true);
    pCoverage->setStatusTip(QStringLiteral("Show or hide the coverage map and its panel"));
    // Left unchecked at start, matching the coverage dock, which CreateCoveragePanel hides.
    connect(pCoverage, &QAction::toggled, this, &CMainFrame::OnCoverageMap);
    m_commands[ID_VIEW_COVERAGE_MAP] = pCoverage;
    QAction* pLarge = pView->addAction(QStringLiteral("&Large Icons"));
    pLarge->setCheckable(true);
    pLarge->setStatusTip(QStringLiteral("Show large toolbar icons, for touch screens"));
    pLarge->setChecked(Profile().GetProfileInt(kSettingsSection, kLargeIconsEntry, 0) != 0);
    // The stored choice is applied by calling OnLargeIcons directly, because the toggled
    // connection below is made after setChecked and never sees it.
    OnLargeIcons(pLarge->isChecked());
    connect(pLarge, &QAction::toggled, this, [this](bool bLarge) {
        OnLargeIcons(bLarge);
        Profile().WriteProfileInt(kSettingsSection, kLargeIconsEntry, bLarge ? 1 : 0);
    });
    m_commands[ID_VIEW_LARGE_ICONS] = pLarge;
    CreateWholePlanCommands(pView);
    // Adds Point Details, Live Spectrum, Channels and Compare With, all but Live Spectrum disabled
    // until the site view exists.
    CreateInsightMenu(pView);
    // Set Scale is also listed under View. at() throws std::out_of_range unless one of the calls
    // above has stored ID_SET_SCALE.
    pView->addAction(m_commands.at(ID_SET_SCALE));

    QMenu* pHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* pTopics =
        pHelp->addAction(QStringLiteral("&Help Topics"), this, &CMainFrame::OnHelpTopics);
    pTopics->setShortcut(QKeySequence::HelpContents);
    pTopics->setStatusTip(QStringLiteral("List Help topics"));
    m_commands[ID_HELP_FINDER] = pTopics;
    pHelp->addSeparator();
    // Shift+F1: the next click on a button or view tells what it is for.
    auto* pContext = new QAction(QStringLiteral("What's This?"), this);
    pContext->setShortcut(QKeySequence::WhatsThis);
    pContext->setStatusTip(
        QStringLiteral("Display help for clicked on buttons, menus and windows"));
    connect(pContext, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    addAction(pContext); // an accelerator only, as the frame's key table has it
    m_commands[ID_CONTEXT_HELP] = pContext;
    QAction* pAbout =
        pHelp->addAction(QStringLiteral("&About Wabrin..."), this, &CMainFrame::aboutRequested);
    // Help > About shares the toolbar About's tip. It is not stored in m_commands, so ID_APP_ABOUT
    // still maps to the toolbar action.
    pAbout->setStatusTip(m_commands[ID_APP_ABOUT]->statusTip());
}

// Fit Whole Plan and Zoom Out Below 100 % get no handler here; SwitchToSiteView connects them to
// the site view.
void CMainFrame::CreateWholePlanCommands(QMenu* pView) {
    QAction* pFit = pView->addAction(QStringLiteral("Fit &Whole Plan"));
    pFit->setStatusTip(QStringLiteral("Show the whole plan in the view"));
    m_commands[ID_FIT_WHOLE_PLAN] = pFit;
    QAction* pFurther = pView->addAction(QStringLiteral("Zoom Out &Below 100 %"));
    pFurther->setStatusTip(
        QStringLiteral("Zoom out past 100 %, a step at a time, down to the whole plan"));
    m_commands[ID_ZOOM_OUT_FURTHER] = pFurther;
    QAction* pKeep = pView->addAction(QStringLiteral("&Keep Proportions"));
    pKeep->setCheckable(true);
    pKeep->setStatusTip(
        QStringLiteral("Draw the plan undistorted: a plan pixel as wide as it is high"));
    pKeep->setChecked(Profile().GetProfileInt(kSettingsSection, kKeepProportionsEntry, 0) != 0);
    // As with Large Icons, the stored choice is applied before the connect; an empty PlanRect is
    // passed because no plan area is known yet.
    g_plan.SetKeepProportions(pKeep->isChecked(), PlanRect{});
    connect(pKeep, &QAction::toggled, this, [this](bool bKeep) {
        Profile().WriteProfileInt(kSettingsSection, kKeepProportionsEntry, bKeep ? 1 : 0);
        // Once the site view exists it applies the change itself; before that, only the plan's
        // flag is set.
        if (m_pSiteView)
            m_pSiteView->SetKeepProportions(bKeep);
        else
            g_plan.SetKeepProportions(bKeep, PlanRect{});
    });
    m_commands[ID_KEEP_PROPORTIONS] = pKeep;
}

void CMainFrame::OnLargeIcons(bool bLarge) {
    // 32 pixels with Large Icons on, 16 with it off.
    const int nSize = bLarge ? 32 : 16;
    m_pToolBar->setIconSize(QSize(nSize, nSize));
}

void CMainFrame::OnHelpTopics() {
    // A fixed quick guide in a message box with a single OK button.
    Prompts().MessageBox(
        "1. Tap the start-up picture to reach the site view.\n"
        "2. Scan List: tick the channels to sweep.\n"
        "3. Open a projection file (the site plan).\n"
        "4. Open a data file, or create a new one.\n"
        "5. Tap the plan where you stand: the board sweeps and the point is stored.\n"
        "6. Location Information, then a tap near a point: inspect or delete it.\n"
        "Zoom with the toolbar; scroll with the scroll bars or the arrow keys.\n"
        "\n"
        "View menu:\n"
        "- Coverage Map: a map of one metric over the plan, with its panel.\n"
        "- Point Details: every tap near a point shows its stored readings; Esc or the\n"
        "  menu item again ends it (a tap away from every point records nothing).\n"
        "- Live Spectrum: each channel's latest, maximum and average reading.\n"
        "- Channels: each channel over the survey, and which channels to use.\n"
        "- Compare With: the difference from a BEFORE survey of the same plan.\n"
        "- Set Scale: tap both ends of a known distance, then type it; Esc cancels.\n"
        "File menu: site projects (floors, their plans, scales and surveys) and\n"
        "Export Report, a PDF of every floor.",
        MsgButtons::Ok);
}

void CMainFrame::CreateCoveragePanel() {
    m_pCoverageDock = new QDockWidget(QStringLiteral("Coverage Map"), this);
    m_pCoverageDock->setObjectName(QStringLiteral("coverageDock"));
    // View > Coverage Map alone turns it off, so the menu item and the layer agree.
    m_pCoverageDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_pCoveragePanel = new CCoveragePanel(m_pCoverageDock);
    m_pCoverageDock->setWidget(m_pCoveragePanel);
    // Docked on the right and kept hidden until View > Coverage Map is checked.
    addDockWidget(Qt::RightDockWidgetArea, m_pCoverageDock);
    m_pCoverageDock->hide();
    connect(m_pCoveragePanel, &CCoveragePanel::settingsChanged, this,
            &CMainFrame::OnCoverageSettings);
    // Ending the comparison from the panel clears it in the model with an empty path, the same
    // call OnCoverageMap uses.
    connect(m_pCoveragePanel, &CCoveragePanel::comparisonEnded, this,
            [this] { m_session.Coverage().CompareWith(std::string()); });
}

// The dock follows the menu item at once. The model is left alone until the site view exists, and
// SwitchToSiteView then applies the checked state.
void CMainFrame::OnCoverageMap(bool bOn) {
    m_pCoverageDock->setVisible(bOn);
    if (!m_pSiteView)
        return;
    CCoverageModel& coverage = m_session.Coverage();
    if (!bOn && !coverage.ComparedWith().empty())
        coverage.CompareWith(std::string()); // a comparison ends with its layer
    coverage.SetEnabled(bOn);
}

// Before the site view exists, the settings are not pushed; SwitchToSiteView copies them once when
// it creates the view.
void CMainFrame::OnCoverageSettings() {
    if (m_pSiteView)
        m_session.Coverage().SetSettings(m_pCoveragePanel->Settings());
}

// Runs on each changed signal of the coverage model and refreshes the panel's legend, swept
// channels, method line and comparison name, then the compare summary and the covered area.
void CMainFrame::OnCoverageChanged() {
    const CCoverageModel& layer = m_session.Coverage();
    m_pCoveragePanel->ShowLegend(layer.Scale(), layer.Title(), layer.Unit());
    m_pCoveragePanel->ShowMeasuredChannels(layer.SweptFrequencies());
    // The method line stays empty until the grid holds at least one live sample.
    m_pCoveragePanel->ShowMethod(
        layer.Grid() && layer.Grid()->LiveSampleCount() > 0
            ? MethodLine(*layer.Grid(), DifferenceUnitOf(layer.Settings().metric).unit)
            : std::string());
    const std::string& before = layer.ComparedWith();
    // Only the name after the last '/' is shown: "/surveys/before.wsd" gives "before.wsd". With no
    // '/', find_last_of returns npos and npos + 1 wraps to 0, so the whole string is shown.
    m_pCoveragePanel->ShowComparison(
        before.empty() ? QString()
                       : QString::fromStdString(before.substr(before.find_last_of('/') + 1)));
    ShowCompareSummary();
    ShowCoveredArea();
}

QAction* CMainFrame::Command(int nId) const {
    // Uses find rather than operator[] so that asking for an unknown number does not add a null
    // entry.
    auto it = m_commands.find(nId);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMainFrame::SwitchToSiteView() {
    // Nothing to do while the site view is already the current page.
    if (m_pSiteView && m_pViews->currentWidget() == m_pSiteView)
        return;
    // The site view is built once, on the first switch, and then stays in the stacked widget.
    if (!m_pSiteView) {
        m_pSiteView = new CSiteView(m_session, m_pViews);
        m_pSiteView->SetDialogFolder(m_strDialogFolder);
        m_pSiteView->setWhatsThis(
            QStringLiteral("The site view: tap the plan where you stand to record a point."));
        m_pViews->addWidget(m_pSiteView);
        // Toolbar and View commands handled by the site view itself, connected through member
        // pointers; the actions were made earlier with no handler.
        const std::pair<int, void (CSiteView::*)()> handlers[] = {
            {ID_OPEN_PROJECTION, &CSiteView::OnOpenProjection},
            {ID_OPEN_DATA_FILE, &CSiteView::OnOpenDataFile},
            {ID_SCAN_LIST, &CSiteView::OnScanList},
            {ID_ZOOM_IN, &CSiteView::OnZoomIn},
            {ID_ZOOM_OUT, &CSiteView::OnZoomOut},
            {ID_FIT_WHOLE_PLAN, &CSiteView::OnFitWholePlan},
            {ID_ZOOM_OUT_FURTHER, &CSiteView::OnZoomOutFurther},
            {ID_SNAPSHOT, &CSiteView::OnSnapshot},
            {ID_INFO_MODE, &CSiteView::OnInfoMode}};
        for (const auto& [nId, handler] : handlers)
            connect(m_commands.at(nId), &QAction::triggered, m_pSiteView, handler);
        // Connected only now, so coverage changes made before the first switch do not reach the
        // panel.
        connect(&m_session.Coverage(), &CCoverageModel::changed, this,
                &CMainFrame::OnCoverageChanged);
        connect(m_pSiteView, &CSiteView::recordingPositionSet, this,
                &CMainFrame::recordingPositionSet);
        // Applies the panel settings and the Coverage Map check, which may have changed while the
        // start-up view was showing.
        m_session.Coverage().SetSettings(m_pCoveragePanel->Settings());
        m_session.Coverage().SetEnabled(m_commands[ID_VIEW_COVERAGE_MAP]->isChecked());
        m_pViews->setCurrentWidget(m_pSiteView);
        // Both connect helpers use m_pSiteView, so they must run after it is set.
        ConnectInsightCommands();
        ConnectSiteCommands();
        m_pSiteView->OnInitialUpdate();
    }
    m_pViews->setCurrentWidget(m_pSiteView);
    // Re-enables the commands that OnCreate and CreateInsightMenu disabled.
    for (int nId : kSiteCommands)
        m_commands[nId]->setEnabled(true);
    for (int nId : {ID_POINT_DETAILS, ID_CHANNELS, ID_COMPARE_WITH})
        m_commands[nId]->setEnabled(true);
    // Gives keyboard focus to the site view so that keys such as the arrow keys reach it.
    m_pSiteView->setFocus();
    m_pSiteView->viewport()->update();
}

} // namespace wabrin
