// The site view's commands and taps: open projection, open data file, the dialogs,
// zoom, and recording or inspecting a survey point.
#include "ui/SiteView.h"

#include "bitmap/Picture.h"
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
#include "ui/PlanLoader.h"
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
    OpenProjection(*path);
}

void CSiteView::OpenProjection(const std::string& strPath, std::function<void(bool)> onDone) {
    // The plan shown before stays whole until the new one is ready; the busy cursor
    // says that one is coming.
    m_onPlanOpened = std::move(onDone);
    viewport()->setCursor(Qt::BusyCursor);
    m_pPlanLoader->Post(strPath);
}

bool CSiteView::PlanSettled() const {
    return !m_pPlanLoader->Busy() && m_nPlanFilesDone >= m_nPlanShown;
}

void CSiteView::SettlePlan() {
    m_pPlanLoader->Wait();
    OnPlanReady();
}

void CSiteView::OnPlanReady() {
    std::optional<PlanResult> result = m_pPlanLoader->Take();
    if (!result)
        return; // a newer open is under way, or this one was shown already
    if (m_bDetailsMode)
        viewport()->setCursor(Qt::WhatsThisCursor);
    else
        viewport()->unsetCursor();
    const std::function<void(bool)> onDone = std::exchange(m_onPlanOpened, {});
    if (!result->loaded) {
        // The picture reader's faults carry their number; the file's own failures do not.
        const Failure& failure = result->loaded.error();
        ShowFailure(failure.code
                        ? Verdict(failure.subject, PictureFaultText(failure), failure.code)
                        : failure);
        if (onDone)
            onDone(false);
        return;
    }
    g_projection.TakeLoaded(*result->pProjection);
    m_nPlanShown = result->generation;
    m_bmpPlan = std::move(result->plan);
    InvalidatePlanLayer();
    const int W = m_bmpPlan.width();
    const int H = m_bmpPlan.height();
    const QSize client = ClientSize();
    g_plan.Reset(W, H, PlanRect{0, 0, client.width(), client.height()});
    SetScrollRanges(W, H);
    SetScrollPositions();
    m_bProjectionLoaded = true;
    m_sessionScale.reset(); // a scale set for the session was the previous plan's
    SyncSiteWithOpenFiles();
    UpdateCoverage();
    RedrawNow();
    if (const std::optional<double> share = g_projection.PictureReadPercent())
        ShowStatus(QString::fromStdString(ShortPictureWarning(g_projection.FileName(), *share)));
    if (onDone)
        onDone(true);
}

void CSiteView::OnPlanWorkFiles(std::uint64_t nGeneration, const Status& written) {
    m_nPlanFilesDone = std::max(m_nPlanFilesDone, nGeneration);
    // A plan never shown (a newer open came first) leaves no message.
    if (!written && nGeneration == m_nPlanShown)
        ShowFailure(written.error());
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
    if (OpenDataFile(*path, bExisting))
        OfferSurveyToFloor(); // a survey made while a project is open belongs to it
}

bool CSiteView::OpenDataFile(const std::string& strPath, bool bExisting) {
    // The previous survey goes before the new file is tried. After a failure no survey
    // is open, and the view, the map and the panels say so at once: a tap then asks
    // for a data file instead of storing a point into nothing.
    m_pSiteData.reset();
    m_surveyBoards.clear();
    m_pSiteData = std::make_unique<CSiteData>(strPath, bExisting);
    const bool bOpened = !m_pSiteData->m_bOpenFailed;
    if (!bOpened) {
        ShowFailure(m_pSiteData->m_openStatus.error());
        m_pSiteData.reset();
    }
    m_bDataFileOpen = bOpened;
    InvalidatePlanLayer();
    SyncSiteWithOpenFiles();
    UpdateCoverage();
    viewport()->update();
    emit siteChanged();
    return bOpened;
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
    if (!m_bProjectionLoaded)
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
    if (!m_bProjectionLoaded)
        return;
    if (m_bScaleMode) {
        ScaleAtTap(point);
        return;
    }
    if (m_bInfoMode) {
        if (!m_bDataFileOpen)
            return; // the mode stays on until a data file is open
        m_bInfoMode = false;
        InspectAtTap(point);
        return;
    }
    if (m_bDetailsMode) {
        if (m_bDataFileOpen)
            DetailsAtTap(point); // the mode stays on, hit or miss
        return;
    }
    if (m_bDataFileOpen) {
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
    if (m_pSiteData) {
        m_pSiteData->m_nPointX = g_plan.CentreX();
        m_pSiteData->m_nPointY = g_plan.CentreY();
    }
    emit recordingPositionSet(g_plan.CentreX(), g_plan.CentreY());
    // The board hung up since the last sweep: open it again (it may have been plugged
    // back in) and run the handshake before asking for the sweep.
    if (g_board.Lost()) {
        CWaitCursor wait;
        const Status reopened = g_board.Reopen(std::chrono::milliseconds(kBoardAnswerMs));
        if (reopened.ok()) {
            BoardRestored();
        } else if (const Failure verdict = PortVerdict(reopened.error());
                   verdict.action.empty()) {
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
    if (!m_pSiteData)
        return false;
    const PlanPoint plan = TapToPlan(point);
    if (m_pSiteData->FindNearestPoint(plan.x, plan.y, found) != 0) {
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
    if (Status valid = m_pSiteData->OpenAndValidate(); !valid) {
        ShowFailure(valid.error());
        return;
    }
    m_pSiteData->CloseDataFile();
    CInfo dlg(found, this);
    if (dlg.exec() == CInfo::kDeleteResult) {
        if (Status deleted = m_pSiteData->DeletePoint(); deleted) {
            Prompts().MessageBox("Deleted.", MsgButtons::Ok);
            UpdateCoverage();
        } else {
            ShowFailure(deleted.error());
        }
    }
    viewport()->update();
}

} // namespace wabrin
