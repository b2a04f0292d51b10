// The site project in the frame: File > Import Plan..., New Site Project..., Open Site Project...,
// Add Floor..., Add Survey to Floor..., Rename Floor..., Project Details..., View > Set Scale, and
// the floor switcher, a small dock shown while a project is open.
#include "app/MainFrame.h"

#include "session/CollectorSession.h"
#include "ui/CommandIds.h"
#include "ui/CoveragePanel.h"
#include "ui/ImportPlanCommand.h"
#include "ui/SitePanel.h"
#include "ui/SiteView.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

namespace wabrin {

void CMainFrame::CreateSiteCommands(QMenu* pFile, QMenu* pView) {
    const struct {
        int nId;
        const char* text;
        const char* tip;
    } commands[] = {
        {ID_IMPORT_PLAN, "&Import Plan...",
         "Make a projection from a floor plan (a PDF, an SVG drawing or a picture) and open it"},
        {ID_NEW_SITE_PROJECT, "&New Site Project...",
         "Start a site project with the open projection and data file as its first floor"},
        {ID_OPEN_SITE_PROJECT, "&Open Site Project...",
         "Open a site project: its first floor's projection and survey"},
        {ID_ADD_FLOOR, "&Add Floor...", "Add a floor with its projection to the site project"},
        {ID_ADD_SURVEY, "Add &Survey to Floor...",
         "Add the open data file to the floor shown, with a label such as before or after"},
        {ID_RENAME_FLOOR, "&Rename Floor...", "Give the floor shown another name"},
        {ID_PROJECT_DETAILS, "Project &Details...",
         "Client, site address, surveyor, logo, coverage requirement and notes for the report"},
    };
    for (const auto& c : commands) {
        QAction* pAction = pFile->addAction(QString::fromUtf8(c.text));
        pAction->setStatusTip(QString::fromUtf8(c.tip));
        m_commands[c.nId] = pAction;
    }
    pFile->addSeparator();
    // Placed in the View menu by the caller, after the added views.
    auto* pScale = new QAction(QStringLiteral("Set &Scale"), pView);
    pScale->setStatusTip(
        QStringLiteral("Tap both ends of a known distance on the plan, then type the distance"));
    m_commands[ID_SET_SCALE] = pScale;

    m_pSiteDock = new QDockWidget(QStringLiteral("Site Project"), this);
    m_pSiteDock->setObjectName(QStringLiteral("siteDock"));
    m_pSiteDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_pSitePanel = new CSitePanel(m_pSiteDock);
    m_pSiteDock->setWidget(m_pSitePanel);
    addDockWidget(Qt::RightDockWidgetArea, m_pSiteDock);
    m_pSiteDock->hide(); // until a project is open
}

void CMainFrame::ConnectSiteCommands() {
    const std::pair<int, void (CSiteView::*)()> handlers[] = {
        {ID_NEW_SITE_PROJECT, &CSiteView::OnNewSiteProject},
        {ID_OPEN_SITE_PROJECT, &CSiteView::OnOpenSiteProject},
        {ID_ADD_FLOOR, &CSiteView::OnAddFloor},
        {ID_ADD_SURVEY, &CSiteView::OnAddSurvey},
        {ID_RENAME_FLOOR, &CSiteView::OnRenameFloor},
        {ID_PROJECT_DETAILS, &CSiteView::OnProjectDetails},
        {ID_SET_SCALE, &CSiteView::OnSetScaleMode}};
    for (const auto& [nId, handler] : handlers)
        connect(m_commands.at(nId), &QAction::triggered, m_pSiteView, handler);
    connect(m_commands.at(ID_IMPORT_PLAN), &QAction::triggered, m_pSiteView, [this] {
        if (const std::optional<ImportedPlan> imported = OnImportPlan(m_strDialogFolder))
            m_session.Site().OpenImportedPlan(imported->strProjection, imported->strPlan);
    });
    connect(&m_session.Site(), &CSiteSession::siteChanged, this, &CMainFrame::OnSiteChanged);
    connect(m_pSitePanel, &CSitePanel::floorChosen, m_pSiteView,
            [this](int nFloor) { m_session.Site().OpenFloor(nFloor); });
    connect(m_pSitePanel, &CSitePanel::surveyChosen, m_pSiteView,
            [this](int nSurvey) { m_session.Site().OpenFloorSurvey(nSurvey); });
}

void CMainFrame::OnSiteChanged() {
    const CSiteSession& session = m_session.Site();
    if (const std::optional<SiteProject>& site = session.Project()) {
        m_pSitePanel->ShowSite(*site, session.FloorIndex(), session.SurveyIndex());
        m_pSiteDock->show();
    }
    ShowCoveredArea();
}

void CMainFrame::ShowCoveredArea() {
    if (!m_pSiteView)
        return;
    // The radius and the cell follow the plan's scale (metres with one); a new scale
    // changes the map, which comes back here through the coverage model's changed().
    const std::optional<double> scale = m_session.Site().MetresPerPixel();
    const CSurveySession& survey = m_session.Survey();
    m_pCoveragePanel->SetPlanScale(scale);
    m_pCoveragePanel->ShowCovered(
        &m_session.Coverage(), survey.ProjectionLoaded() ? survey.Plan().size() : QSize(), scale);
}

} // namespace wabrin
