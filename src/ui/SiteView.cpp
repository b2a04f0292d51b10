#include "ui/SiteView.h"

#include "link/Commands.h"
#include "link/ReceiverState.h"
#include "plan/Picture.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/FileError.h"
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "ui/Info.h"
#include "ui/Notifier.h"
#include "ui/Panels.h"
#include "ui/Resources.h"
#include "ui/ScanList.h"
#include "ui/SnapshotCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wabrin {
namespace {

// Scroll-bar codes, as the handlers take them.
enum : int {
    SB_LINELEFT = 0,
    SB_LINERIGHT = 1,
    SB_PAGELEFT = 2,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_LEFT = 6,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};
constexpr int kLineStep = 10; // plan pixels, whatever the zoom
constexpr unsigned kPollMs = 5000;

// The wait cursor for the rest of a command, on every way out.
class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

const char* const kDataFilter = "Data Files (*.wsd)|*.wsd|All Files (*.*)|*.*||";
const char* const kProjectionFilter = "Projection Files (*.qpf)|*.qpf|All Files (*.*)|*.*||";

// The decoded picture's pixels (0xFFRRGGBB, top row first) as the plan image.
QImage PlanImage(const Picture& picture) {
    QImage image(picture.nWidth, picture.nHeight, QImage::Format_RGB32);
    for (int y = 0; y < picture.nHeight; ++y)
        std::memcpy(image.scanLine(y),
                    picture.pixels.data() + static_cast<std::size_t>(y) * picture.nWidth,
                    static_cast<std::size_t>(picture.nWidth) * 4);
    return image;
}

} // namespace

CSiteView::CSiteView(QWidget* pParent)
    : QAbstractScrollArea(pParent), m_penDash(DashPen()), m_brushBlack(QColor(0, 0, 0)),
      m_brushWhite(QColor(255, 255, 255)), m_brushRed(QColor(192, 0, 0)),
      m_brushGreen(QColor(0, 192, 0)), m_brushBlue(QColor(0, 0, 192)),
      m_bmpMarker(ResourcePicture(IDB_MARKER)), m_pNotifier(std::make_unique<CViewNotifier>(this)) {
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()}) {
        pBar->setRange(0, 0);
        pBar->setSingleStep(kLineStep);
        pBar->setPageStep(0);
        const Qt::Orientation orientation = pBar->orientation();
        connect(pBar, &QScrollBar::actionTriggered, this,
                [this, orientation](int nAction) { OnScrollAction(orientation, nAction); });
    }
}

CSiteView::~CSiteView() {
    g_receiver.WithLock([this](ReceiverState& state) {
        if (state.hNotifyWnd == m_pNotifier.get())
            state.hNotifyWnd = nullptr;
    });
}

void CSiteView::OnInitialUpdate() {
    // Both scroll bars are always there; their ranges follow the projection.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    g_receiver.SetNotifyTarget(m_pNotifier.get());
    if (m_nTimer == 0)
        m_nTimer = startTimer(kPollMs);
    RedrawNow();
}

QSize CSiteView::ClientSize() const {
    return viewport()->size();
}

void CSiteView::RedrawNow() {
    viewport()->repaint();
}

void CSiteView::SetScrollRanges(int nWidth, int nHeight) {
    verticalScrollBar()->setRange(0, nHeight);
    horizontalScrollBar()->setRange(0, nWidth);
}

void CSiteView::SetScrollPositions() {
    verticalScrollBar()->setValue(g_plan.CentreY());
    horizontalScrollBar()->setValue(g_plan.CentreX());
}

bool CSiteView::event(QEvent* pEvent) {
    if (pEvent->type() == CBoardNotifyEvent::kType) {
        OnBoardNotify(static_cast<CBoardNotifyEvent*>(pEvent)->m_wParam);
        return true;
    }
    return QAbstractScrollArea::event(pEvent);
}

void CSiteView::OnBoardNotify(unsigned wParam) {
    if (wParam == kNotifySweepDone && m_pSiteData)
        m_pSiteData->StoreSweep(g_receiver.CopyCompletedSweep());
    viewport()->update();
}

void CSiteView::timerEvent(QTimerEvent* pEvent) {
    if (pEvent->timerId() == m_nTimer)
        OnTimer();
    QAbstractScrollArea::timerEvent(pEvent);
}

void CSiteView::OnTimer() {
    const bool bSweepRunning =
        g_receiver.WithLock([](const ReceiverState& state) { return state.sweepRunning; });
    if (!bSweepRunning)
        SendCommand(0, nullptr, 8);
}

void CSiteView::paintEvent(QPaintEvent*) {
    const QImage& picture = Render();
    QPainter dc(viewport());
    dc.drawImage(0, 0, picture);
}

void CSiteView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    viewport()->update();
}

QImage CSiteView::Render() {
    const QSize client = ClientSize();
    const int W = std::max(client.width(), 1);
    const int H = std::max(client.height(), 1);
    if (m_picture.size() != QSize(W, H))
        m_picture = QImage(W, H, QImage::Format_RGB32);
    m_picture.fill(Qt::black); // a new picture is black: the plan's surroundings
    QPainter dc(&m_picture);
    QFont font(QStringLiteral("System"));
    font.setPixelSize(PointFontPixels(80, logicalDpiY()));
    dc.setFont(font);
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);

    if (m_bProjectionLoaded) {
        PlanRect dest{0, 0, W, H};
        PlanRect source{};
        g_plan.ClipToPicture(dest, source);
        if (source.right > source.left && source.bottom > source.top && dest.right > dest.left &&
            dest.bottom > dest.top) {
            dc.drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top),
                         m_bmpPlan,
                         QRect(source.left, source.top, source.right - source.left,
                               source.bottom - source.top));
        }
        if (m_bDataFileOpen && m_pSiteData) {
            const PlanWindow window{g_plan.ViewLeft(), g_plan.ViewRight(), g_plan.ViewTop(),
                                    g_plan.ViewBottom()};
            CSiteData& data = *m_pSiteData;
            m_markers.Draw(dc, window, QSize(W, H), data.GetPointCount(),
                           [&data](int i) { return data.GetPointAt(i); },
                           {QRect(0, 0, W, kReadoutPanelHeight),
                            QRect(0, H - kStatusBandHeight, W, kStatusBandHeight)});
            dc.setBackground(Qt::white);
            dc.setBackgroundMode(Qt::OpaqueMode);
        }
        // White marker pixels leave the plan as it is; the ring and arrows darken it.
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        dc.drawImage(W / 2 - 16, H / 2 - 16, m_bmpMarker);
        dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        dc.setPen(Qt::white);
        dc.setBackground(Qt::black);
        dc.drawText(QRect(0, H / 2 - 25, W, 50), Qt::AlignHCenter | Qt::AlignTop,
                    QStringLiteral("( SELECT A PROJECTION )"));
    }

    PanelValues values;
    values.readout = g_receiver.Readout();
    values.bDataFileOpen = m_bDataFileOpen;
    if (m_pSiteData) {
        values.nPointCount = m_pSiteData->GetPointCount();
        values.strDataFileName = m_pSiteData->m_strFileName;
        values.nDataFileLength = m_pSiteData->m_nFileLength;
    }
    values.bProjectionLoaded = m_bProjectionLoaded;
    values.strProjectionName = g_projection.FileName();
    values.nProjectionLength = g_projection.FileLength();
    values.nZoom = g_plan.Zoom();
    dc.setBackgroundMode(Qt::OpaqueMode);
    m_panelTexts = DrawReadoutPanel(dc, W, values);
    const std::vector<std::string> status = DrawStatusBand(dc, W, H, values);
    m_panelTexts.insert(m_panelTexts.end(), status.begin(), status.end());
    dc.end();
    return m_picture;
}

void CSiteView::OnOpenProjection() {
    FileDialogSpec spec;
    spec.strDefaultExt = "QPF";
    spec.strInitialName = "DEFAULT";
    spec.strFilter = kProjectionFilter;
    spec.strInitialDir = DialogFolder();
    spec.nFlags = kOfnFileMustExist;
    const std::optional<std::string> path = Prompts().FileDialog(spec);
    if (!path) {
        RedrawNow();
        return;
    }
    CWaitCursor wait;
    if (!g_projection.Load(*path))
        return;
    std::vector<std::uint8_t> bytes;
    if (!g_projection.ReadPictureFile(bytes))
        return; // its file error has been shown
    Picture picture;
    PictureError error;
    if (!ReadPicture(bytes, picture, error)) {
        ReportLastError(error.nCode, error.strText);
        return;
    }
    m_bmpPlan = PlanImage(picture);
    const int W = m_bmpPlan.width();
    const int H = m_bmpPlan.height();
    const QSize client = ClientSize();
    g_plan.Reset(W, H, PlanRect{0, 0, client.width(), client.height()});
    SetScrollRanges(W, H);
    SetScrollPositions();
    m_bProjectionLoaded = true;
    RedrawNow();
}

void CSiteView::ReportLastError(int nError, const std::string& strText) {
    char text[1200];
    std::snprintf(text, sizeof text, "Error: %d: %s", nError, strText.c_str());
    Prompts().MessageBox(text, MsgButtons::Ok);
}

void CSiteView::OnOpenDataFile() {
    FileDialogSpec spec;
    spec.strDefaultExt = "wsd";
    spec.strInitialName = "Data";
    spec.strFilter = kDataFilter;
    spec.strInitialDir = DialogFolder();
    spec.nFlags = kOfnPathMustExist;
    const bool bExisting = Prompts().MessageBox("Do you wish to open an existing data file?",
                                                MsgButtons::YesNo) == MsgResult::Yes;
    spec.bSave = !bExisting;
    const std::optional<std::string> path = Prompts().FileDialog(spec);
    if (!path) {
        if (!bExisting)
            Prompts().MessageBox("No data file selected, data can not be collected.",
                                 MsgButtons::Ok);
        viewport()->update();
        return;
    }
    // The previous survey goes before the new file is tried: a failure leaves the
    // failed object, which holds no points.
    m_pSiteData.reset();
    m_pSiteData = std::make_unique<CSiteData>(*path, bExisting);
    if (!m_pSiteData->m_bOpenFailed)
        m_bDataFileOpen = true;
    else if (bExisting)
        return; // its message has been shown; no repaint
    viewport()->update();
}

void CSiteView::OnScanList() {
    CScanList dlg(this);
    dlg.exec();
}

void CSiteView::OnSnapshot() {
    TakeSnapshot(viewport());
}

void CSiteView::OnInfoMode() {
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

void CSiteView::OnScrollAction(Qt::Orientation orientation, int nAction) {
    QScrollBar* pBar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    int nCode = SB_ENDSCROLL;
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub:
        nCode = SB_LINELEFT;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        nCode = SB_LINERIGHT;
        break;
    case QAbstractSlider::SliderPageStepSub:
        nCode = SB_PAGELEFT;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        nCode = SB_PAGERIGHT;
        break;
    case QAbstractSlider::SliderMove:
        nCode = SB_THUMBTRACK;
        break;
    case QAbstractSlider::SliderToMinimum:
        nCode = SB_LEFT;
        break;
    case QAbstractSlider::SliderToMaximum:
        nCode = SB_RIGHT;
        break;
    default:
        break;
    }
    if (orientation == Qt::Horizontal)
        OnHScroll(nCode, pBar->sliderPosition());
    else
        OnVScroll(nCode, pBar->sliderPosition());
}

void CSiteView::OnHScroll(int nCode, int nPos) {
    switch (nCode) {
    case SB_LINELEFT:
        g_plan.ScrollLeft(kLineStep);
        break;
    case SB_LINERIGHT:
        g_plan.ScrollRight(kLineStep);
        break;
    case SB_PAGELEFT:
        g_plan.ScrollLeft(ClientSize().width());
        break;
    case SB_PAGERIGHT:
        g_plan.ScrollRight(ClientSize().width());
        break;
    case SB_THUMBTRACK:
        g_plan.SetCentreX(nPos);
        break;
    default:
        break;
    }
    // Inside the bar's own action this sets where the thumb ends up.
    horizontalScrollBar()->setSliderPosition(g_plan.CentreX());
    viewport()->update();
}

void CSiteView::OnVScroll(int nCode, int nPos) {
    switch (nCode) {
    case SB_LINELEFT:
        g_plan.ScrollUp(kLineStep);
        break;
    case SB_LINERIGHT:
        g_plan.ScrollDown(kLineStep);
        break;
    case SB_PAGELEFT:
        g_plan.ScrollUp(ClientSize().height());
        break;
    case SB_PAGERIGHT:
        g_plan.ScrollDown(ClientSize().height());
        break;
    case SB_THUMBTRACK:
        g_plan.SetCentreY(nPos);
        break;
    default:
        break;
    }
    verticalScrollBar()->setSliderPosition(g_plan.CentreY());
    viewport()->update();
}

void CSiteView::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
    case Qt::Key_Left:
        g_plan.ScrollLeft(kLineStep);
        horizontalScrollBar()->setValue(g_plan.CentreX());
        break;
    case Qt::Key_Up:
        g_plan.ScrollUp(kLineStep);
        verticalScrollBar()->setValue(g_plan.CentreY());
        break;
    case Qt::Key_Right:
        g_plan.ScrollRight(kLineStep);
        horizontalScrollBar()->setValue(g_plan.CentreX());
        break;
    case Qt::Key_Down:
        g_plan.ScrollDown(kLineStep);
        verticalScrollBar()->setValue(g_plan.CentreY());
        break;
    default:
        QWidget::keyPressEvent(pEvent); // other keys: nothing of ours
        return;
    }
    RedrawNow();
    pEvent->accept();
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
    if (m_bInfoMode) {
        if (!m_bDataFileOpen)
            return; // the mode stays on until a data file is open
        m_bInfoMode = false;
        InspectAtTap(point);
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
    StartSweep();
}

void CSiteView::InspectAtTap(QPoint point) {
    if (!m_pSiteData)
        return;
    const QSize client = ClientSize();
    const PlanPoint plan = g_plan.ScreenToPlan(PlanRect{0, 0, client.width(), client.height()},
                                               {point.x(), point.y()});
    _scandata found;
    if (m_pSiteData->FindNearestPoint(plan.x, plan.y, found) != 0) {
        Prompts().MessageBox("No survey point within range.", MsgButtons::Ok);
        return;
    }
    // The file must still be there and valid before the point is shown.
    if (!m_pSiteData->OpenAndValidate())
        return;
    m_pSiteData->CloseDataFile();
    CInfo dlg(found, this);
    if (dlg.exec() == CInfo::kDeleteResult)
        m_pSiteData->DeletePoint();
    viewport()->update();
}

} // namespace wabrin
