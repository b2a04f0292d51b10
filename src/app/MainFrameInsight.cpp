// The View menu's added views of the survey: Point Details (a tap mode), the live
// spectrum panel (off until asked for), the Channels window and Compare With...
#include "app/MainFrame.h"

#include "link/ReceiverState.h"
#include "platform/Prompts.h"
#include "session/CollectorSession.h"
#include "survey/SiteData.h"
#include "ui/ChannelsWindow.h"
#include "ui/CommandIds.h"
#include "ui/CoveragePanel.h"
#include "ui/DialogFolders.h"
#include "ui/LiveSpectrum.h"
#include "ui/SiteView.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace wabrin {

// Point Details, Channels and Compare With start disabled and are enabled by SwitchToSiteView. The
// Point Details handler is connected only in ConnectInsightCommands, once the site view exists.
void CMainFrame::CreateInsightMenu(QMenu* pView) {
    pView->addSeparator();
    QAction* pDetails = pView->addAction(QStringLiteral("&Point Details"));
    pDetails->setStatusTip(
        QStringLiteral("Tap near a point to see the data stored for it in the data file"));
    pDetails->setCheckable(true); // checked while the mode is on
    m_commands[ID_POINT_DETAILS] = pDetails;

    // Built at once from the shared receiver state; setWidget places it inside the dock.
    m_pSpectrum = new CLiveSpectrum(g_receiverState);
    m_pSpectrumDock = new QDockWidget(QStringLiteral("Live Spectrum"), this);
    m_pSpectrumDock->setObjectName(QStringLiteral("liveSpectrum"));
    m_pSpectrumDock->setWidget(m_pSpectrum);
    addDockWidget(Qt::BottomDockWidgetArea, m_pSpectrumDock);
    m_pSpectrumDock->hide(); // the site view stays as it is until the surveyor asks
    // Qt's toggle action keeps the menu check in step with the dock's visibility, including when
    // the dock is closed by its own button.
    QAction* pSpectrum = m_pSpectrumDock->toggleViewAction();
    pSpectrum->setText(QStringLiteral("&Live Spectrum"));
    pSpectrum->setStatusTip(
        QStringLiteral("Show or hide each channel's latest, maximum and average reading"));
    pView->addAction(pSpectrum);
    m_commands[ID_LIVE_SPECTRUM] = pSpectrum;

    QAction* pChannels =
        pView->addAction(QStringLiteral("&Channels..."), this, &CMainFrame::OnChannels);
    pChannels->setStatusTip(
        QStringLiteral("Each channel over the survey, and which channels to use"));
    m_commands[ID_CHANNELS] = pChannels;

    QAction* pCompare =
        pView->addAction(QStringLiteral("Compare &With..."), this, &CMainFrame::OnCompareWith);
    pCompare->setStatusTip(
        QStringLiteral("Map the difference between this survey and another of the same plan"));
    m_commands[ID_COMPARE_WITH] = pCompare;

    for (int nId : {ID_POINT_DETAILS, ID_CHANNELS, ID_COMPARE_WITH})
        m_commands[nId]->setEnabled(false);
}

void CMainFrame::ConnectInsightCommands() {
    QAction* pDetails = m_commands.at(ID_POINT_DETAILS);
    connect(pDetails, &QAction::triggered, m_pSiteView, &CSiteView::OnPointDetailsMode);
    // The check follows the site view's mode, so ending the mode with Esc also unchecks the menu
    // item.
    connect(m_pSiteView, &CSiteView::detailsModeChanged, pDetails, &QAction::setChecked);
    // Board notifications seen by the site view also feed the spectrum panel, whether or not its
    // dock is shown.
    connect(m_pSiteView, &CSiteView::boardNotified, m_pSpectrum, &CLiveSpectrum::OnBoardNotify);
}

void CMainFrame::OnChannels() {
    const CSiteData* pData = m_session.Survey().Data();
    // Needs both the site view and an open data file, because the window reads that file by its
    // path.
    if (!m_pSiteView || !pData) {
        Prompts().MessageBox("Please open a log file.", MsgButtons::Ok);
        return;
    }
    CChannelsWindow* pWindow = CChannelsWindow::Open(pData->m_strPath, kDefaultThresholdDbm, this);
    if (!pWindow)
        return; // its message has been shown
    // Deleted when closed, so each use of Channels opens a new window.
    pWindow->setAttribute(Qt::WA_DeleteOnClose);
    pWindow->show();
}

void CMainFrame::OnCompareWith() {
    // Checked in this order: without a projection, only the projection message is shown, even when
    // no data file is open either.
    if (!m_pSiteView || !m_session.Survey().ProjectionLoaded()) {
        Prompts().MessageBox("Please open a projection.", MsgButtons::Ok);
        return;
    }
    if (!m_session.Survey().DataFileOpen()) {
        Prompts().MessageBox("Please open a log file.", MsgButtons::Ok);
        return;
    }
    FileDialogRequest request;
    request.strTitle = "Compare With: Choose the BEFORE Survey";
    // Only an existing file can be chosen; cancelling the dialog returns nullopt and nothing
    // changes.
    request.nFlags = kOfnFileMustExist;
    const std::optional<std::string> before =
        AskForFile(FileKind::Data, request, m_strDialogFolder);
    if (!before)
        return;
    // The difference is drawn in the coverage layer, with the panel's settings, once
    // both surveys are read and mapped.
    m_session.Coverage().CompareWith(*before, [this](bool bShown) {
        if (bShown)
            OnComparisonShown();
    }); // a refusal or a failure has been shown
}

void CMainFrame::OnComparisonShown() {
    // When the two surveys share no grid nodes, the comparison is ended at once and explained.
    if (m_session.Coverage().Summary().nodes == 0) {
        m_session.Coverage().CompareWith(std::string());
        Prompts().MessageBox("The two surveys have no measured area in common.", MsgButtons::Ok);
        return;
    }
    // Checking Coverage Map runs OnCoverageMap through its toggled signal, which shows the dock
    // and turns the layer on; if the item was already checked, no signal fires and nothing
    // changes.
    m_commands.at(ID_VIEW_COVERAGE_MAP)->setChecked(true);
    ShowCompareSummary();
}

// The comparison's summary in the status bar, following the survey while it grows.
void CMainFrame::ShowCompareSummary() {
    const CCoverageModel& layer = m_session.Coverage();
    if (layer.ComparedWith().empty()) {
        // Cleared rather than removed, so the label is created only once.
        if (m_pCompareSummary)
            m_pCompareSummary->clear();
        return;
    }
    if (!m_pCompareSummary) {
        m_pCompareSummary = new QLabel(statusBar());
        m_pCompareSummary->setObjectName(QStringLiteral("compareSummary"));
        // Added as a normal widget with stretch 1, so it takes the status bar's free width.
        statusBar()->addWidget(m_pCompareSummary, 1);
    }
    m_pCompareSummary->setText(QString::fromStdString(SummaryLine(layer.Summary())));
    // A temporary message hides the normal widgets in a status bar, so it is cleared here to let
    // the summary show.
    statusBar()->clearMessage();
    m_pCompareSummary->show();
}

QString CMainFrame::CompareSummary() const {
    // Empty until a first comparison has created the label.
    return m_pCompareSummary ? m_pCompareSummary->text() : QString();
}

} // namespace wabrin
