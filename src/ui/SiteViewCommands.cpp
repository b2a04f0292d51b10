// The site view's commands and taps: open projection, open data file, the dialogs,
// zoom, and recording or inspecting a survey point.
#include "ui/SiteView.h"

#include "link/BoardSession.h"
#include "link/Com.h"
#include "link/Sweep.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "report/PlanImage.h"
#include "survey/SiteData.h"
#include "ui/DialogFolders.h"
#include "ui/Info.h"
#include "ui/ScanList.h"
#include "ui/SnapshotCommand.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <chrono>

namespace wabrin {
namespace {

// The wait cursor for the rest of a command, on every way out.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// How long a board opened again after a hang-up has to answer the handshake.
constexpr int kBoardAnswerMs = 2000;

} // namespace

void CSiteView::OnOpenProjection() {
    FileDialogRequest request;
    request.strTitle = "Open Projection";
    request.strInitialName = "DEFAULT";
    request.nFlags = kOfnFileMustExist;
    const std::optional<std::string> path =
        AskForFile(FileKind::Projection, request, DialogFolder());
    if (!path) {
        RedrawNow();
        return;
    }
    m_session.Survey().OpenProjection(*path);
}

void CSiteView::OnOpenDataFile() {
    FileDialogRequest request;
    request.strInitialName = "Data";
    request.nFlags = kOfnPathMustExist;
    const bool bExisting = Prompts().MessageBox("Do you wish to open an existing data file?",
                                                MsgButtons::YesNo) == MsgResult::Yes;
    request.bSave = !bExisting;
    request.strTitle = bExisting ? "Open Data File" : "New Data File";
    const std::optional<std::string> path = AskForFile(FileKind::Data, request, DialogFolder());
    if (!path) {
        if (!bExisting)
            Prompts().MessageBox("No data file selected, data can not be collected.",
                                 MsgButtons::Ok);
        viewport()->update();
        return;
    }
    if (m_session.Survey().OpenDataFile(*path, bExisting))
        m_session.Site()
            .OfferSurveyToFloor(); // a survey made while a project is open belongs to it
}

void CSiteView::OnScanList() {
    CScanList dlg(this);
    dlg.exec();
}

void CSiteView::OnSnapshot() {
    TakeSnapshot(viewport());
}

void CSiteView::OnInfoMode() {
    EndScaleMode();
    SetDetailsMode(false);
    m_bInfoMode = true;
    viewport()->update();
}

void CSiteView::OnZoomIn() {
    g_plan.ZoomIn();
    viewport()->update();
}

void CSiteView::OnZoomOut() {
    g_plan.ZoomOut();
    viewport()->update();
}

void CSiteView::OnFitWholePlan() {
    if (!m_session.Survey().ProjectionLoaded())
        return;
    const QSize client = ClientSize();
    g_plan.FitWhole(PlanRect{0, 0, client.width(), client.height()});
    SetScrollPositions();
    viewport()->update();
}

void CSiteView::OnZoomOutFurther() {
    g_plan.ZoomOutBelowFull();
    viewport()->update();
}

void CSiteView::SetKeepProportions(bool bKeep) {
    const QSize client = ClientSize();
    g_plan.SetKeepProportions(bKeep, PlanRect{0, 0, client.width(), client.height()});
    viewport()->update();
}

void CSiteView::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(pEvent);
        return;
    }
    pEvent->accept();
    OnLButtonDown(pEvent->position().toPoint());
}

void CSiteView::OnLButtonDown(QPoint point) {
    const CSurveySession& survey = m_session.Survey();
    if (!survey.ProjectionLoaded())
        return;
    if (m_bScaleMode) {
        ScaleAtTap(point);
        return;
    }
    if (m_bInfoMode) {
        if (!survey.DataFileOpen())
            return; // the mode stays on until a data file is open
        m_bInfoMode = false;
        InspectAtTap(point);
        return;
    }
    if (m_bDetailsMode) {
        if (survey.DataFileOpen())
            DetailsAtTap(point); // the mode stays on, hit or miss
        return;
    }
    if (survey.DataFileOpen()) {
        RecordAtTap(point);
        RedrawNow();
        return;
    }
    Prompts().MessageBox("Please open a log file.", MsgButtons::Ok);
}

void CSiteView::RecordAtTap(QPoint point) {
    const QSize client = ClientSize();
    g_plan.CentreOn(PlanRect{0, 0, client.width(), client.height()},
                    PlanPoint{point.x(), point.y()});
    verticalScrollBar()->setValue(g_plan.CentreY());
    horizontalScrollBar()->setValue(g_plan.CentreX());
    RedrawNow();
    m_session.Survey().SetRecordingPosition(g_plan.CentreX(), g_plan.CentreY());
    emit recordingPositionSet(g_plan.CentreX(), g_plan.CentreY());
    // The board hung up since the last sweep: open it again (it may have been plugged
    // back in) and run the handshake before asking for the sweep.
    if (g_board.Lost()) {
        CWaitCursor wait;
        const Status reopened = g_board.Reopen(std::chrono::milliseconds(kBoardAnswerMs));
        if (reopened.ok()) {
            BoardRestored();
        } else if (const Failure verdict = PortVerdict(reopened.error()); verdict.action.empty()) {
            ShowFailure(verdict); // the port itself could not be used: nothing to ask
            return;
        }
    }
    if (const Status started = StartSweep(); !started)
        ShowFailure(started.error());
}

PlanPoint CSiteView::TapToPlan(QPoint point) const {
    const QSize client = ClientSize();
    return g_plan.ScreenToPlan(PlanRect{0, 0, client.width(), client.height()},
                               {point.x(), point.y()});
}

bool CSiteView::PointAtTap(QPoint point, _scandata& found) {
    if (!m_session.Survey().DataFileOpen())
        return false;
    const PlanPoint plan = TapToPlan(point);
    if (!m_session.Survey().FindPoint(plan.x, plan.y, found)) {
        Prompts().MessageBox("No survey point within range.", MsgButtons::Ok);
        return false;
    }
    return true;
}

void CSiteView::InspectAtTap(QPoint point) {
    _scandata found;
    if (!PointAtTap(point, found))
        return;
    // The file must still be there and valid before the point is shown.
    if (Status valid = m_session.Survey().CheckDataFile(); !valid) {
        ShowFailure(valid.error());
        return;
    }
    CInfo dlg(found, this);
    if (dlg.exec() == CInfo::kDeleteResult) {
        if (Status deleted = m_session.Survey().DeleteFoundPoint(); deleted) {
            Prompts().MessageBox("Deleted.", MsgButtons::Ok);
        } else {
            ShowFailure(deleted.error());
        }
    }
    viewport()->update();
}

} // namespace wabrin
