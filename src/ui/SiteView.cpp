/*
 * Paints the site view and routes the collector session's signals, the board link's notifications
 * and the poll timer into it. Every paint goes through Render, which keeps an off-screen picture.
 * Its plan layer (plan, map, markers, centre marker, scale marks and bar) is drawn again only when
 * CurrentLayerKey differs from the key of the last build or InvalidatePlanLayer marked it stale.
 * The readout panel and status band are drawn over the layer each time. The plan geometry lives in
 * g_plan: the view resets it when a plan is shown, refits it on resize and mirrors its centre in
 * the scroll bars. WholePlanPrintout and RenderWholePlan draw the whole plan through the same map
 * and marker code.
 */
#include "ui/SiteView.h"

#include "link/Protocol.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"
#include "mapview/MapPicture.h"
#include "mapview/ScaleBar.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "ui/Notifier.h"
#include "ui/Panels.h"
#include "ui/Resources.h"

#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimerEvent>
#include <cmath>
#include <filesystem>

namespace wabrin {
namespace {
// Period of the poll timer in milliseconds: every 5 s OnTimer asks the board for its status unless
// a sweep is running.
constexpr int kPollMs = 5000;
} // namespace

// The signals are wired here, before any paint. Survey and coverage changes mark the plan layer
// stale before repainting, because the layer key does not cover every such change. A site change
// only repaints.
CSiteView::CSiteView(CCollectorSession& session, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_bmpMarker(ResourcePicture(IDB_MARKER)), m_session(session),
      m_pNotifier(std::make_unique<CViewNotifier>(this)) {
    CSurveySession& survey = m_session.Survey();
    connect(&survey, &CSurveySession::planOpening, this,
            [this] { viewport()->setCursor(Qt::BusyCursor); });
    connect(&survey, &CSurveySession::planOpenEnded, this, &CSiteView::OnPlanOpenEnded);
    connect(&survey, &CSurveySession::planShown, this, &CSiteView::OnPlanShown);
    connect(&survey, &CSurveySession::surveyChanged, this, [this] {
        InvalidatePlanLayer();
        viewport()->update();
    });
    connect(&survey, &CSurveySession::statusMessage, this, &CSiteView::ShowStatus);
    connect(&m_session.Site(), &CSiteSession::statusMessage, this, &CSiteView::ShowStatus);
    connect(&m_session.Site(), &CSiteSession::siteChanged, this, [this] { viewport()->update(); });
    connect(&m_session.Coverage(), &CCoverageModel::changed, this, [this] {
        InvalidatePlanLayer();
        viewport()->update();
    });
    // Each paint covers the whole viewport with the picture, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents); // two-finger drag and pinch
    // The scroll area's own pan gesture would move the bars as well: the two-finger
    // drag above moves the plan by line steps instead.
    viewport()->ungrabGesture(Qt::PanGesture);
    setFocusPolicy(Qt::StrongFocus);
    for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()}) {
        // The range stays empty until OnPlanShown sets it to the plan's pixel size; from then on a
        // bar's value is the plan centre in plan pixels.
        pBar->setRange(0, 0);
        pBar->setSingleStep(kLineStep);
        pBar->setPageStep(0);
        const Qt::Orientation orientation = pBar->orientation();
        connect(pBar, &QScrollBar::actionTriggered, this,
                [this, orientation](int nAction) { OnScrollAction(orientation, nAction); });
        // A value set without an action ("Scroll here" in the bar's menu, for one) moves
        // the plan too: the scroll box always shows the centre.
        connect(pBar, &QScrollBar::valueChanged, this,
                [this, orientation](int nValue) { OnScrollValue(orientation, nValue); });
    }
}

CSiteView::~CSiteView() {
    // The target is cleared under the receiver state's lock and only if it is still this view's
    // notifier. A target set since then is left as it is, and the notifier being destroyed does
    // not stay registered.
    g_receiverState.WithLock([this](ReceiverState& state) {
        if (state.hNotifyWnd == m_pNotifier.get())
            state.hNotifyWnd = nullptr;
    });
}

void CSiteView::OnInitialUpdate() {
    // Both scroll bars are always there; their ranges follow the projection.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    g_receiverState.SetNotifyTarget(m_pNotifier.get());
    // The check keeps a second OnInitialUpdate from starting a second poll timer.
    if (m_nTimer == 0)
        m_nTimer = startTimer(kPollMs);
    RedrawNow();
}

QSize CSiteView::ClientSize() const {
    return viewport()->size();
}

void CSiteView::RedrawNow() {
    // Paints at once, where update() would only queue a paint.
    viewport()->repaint();
}

void CSiteView::SetScrollRanges(int nWidth, int nHeight) {
    // A value clamped to the new range is not a surveyor's scroll.
    m_bSettingScroll = true;
    verticalScrollBar()->setRange(0, nHeight);
    horizontalScrollBar()->setRange(0, nWidth);
    m_bSettingScroll = false;
}

void CSiteView::SetScrollPositions() {
    m_bSettingScroll = true;
    // E.g. a 2000×1000 plan centred at (1000, 500) puts both scroll boxes at mid-bar.
    verticalScrollBar()->setValue(g_plan.CentreY());
    horizontalScrollBar()->setValue(g_plan.CentreX());
    m_bSettingScroll = false;
}

bool CSiteView::event(QEvent* pEvent) {
    // Board notifications arrive as a custom event type. Its wParam carries the kind, and the
    // event is consumed here without reaching the base class.
    if (pEvent->type() == CBoardNotifyEvent::kType) {
        OnBoardNotify(static_cast<CBoardNotifyEvent*>(pEvent)->m_wParam);
        return true;
    }
    return QAbstractScrollArea::event(pEvent);
}

void CSiteView::OnBoardNotify(unsigned wParam) {
    // Only the end of a sweep this collector asked for, once; taken even without a
    // data file, so that a later end cannot store it.
    if (wParam == kNotifySweepDone) {
        std::optional<CompletedSweep> sweep = g_receiverState.TakeCompletedSweep();
        // BoardRestored changes something only when m_bBoardLost was set, so a sweep on a working
        // link leaves the status bar alone.
        if (sweep)
            BoardRestored(); // a whole sweep came: the board is back, whatever the handshake said
        if (sweep)
            if (Status stored = m_session.Survey().StoreSweep(*sweep); !stored)
                ShowFailure(stored.error());
        viewport()->update();
    } else if (wParam == kNotifyConnectionLost) {
        // Stays set until BoardRestored clears it, after a whole sweep or a successful reopen in
        // RecordAtTap.
        m_bBoardLost = true;
        if (auto* pFrame = qobject_cast<QMainWindow*>(window()))
            pFrame->statusBar()->showMessage(QStringLiteral("Connection to board lost."));
    } else {
        // New readings change only the panels; the plan layer is kept.
        UpdatePanels();
    }
    // Emitted for every kind, after the view's own handling of it.
    emit boardNotified(wParam);
}

void CSiteView::UpdatePanels() {
    const QSize client = ClientSize();
    // Two strips: the readout panel across the top, and the status band whose top edge is the
    // client height minus kStatusBandHeight.
    viewport()->update(QRect(0, 0, client.width(), kReadoutPanelHeight));
    viewport()->update(
        QRect(0, client.height() - kStatusBandHeight, client.width(), kStatusBandHeight));
}

bool CSiteView::MarkersFollowMap() const {
    const CCoverageModel& coverage = m_session.Coverage();
    // Both must hold: with the map off, a follow setting left on still gives the markers their own
    // fill.
    return coverage.Enabled() && coverage.Settings().bMarkersFollow;
}

void CSiteView::OnPlanShown() {
    const QImage& plan = m_session.Survey().Plan();
    // The layer is marked stale before the geometry is reset, so the next paint draws the new
    // plan.
    InvalidatePlanLayer();
    const QSize client = ClientSize();
    g_plan.Reset(plan.width(), plan.height(), PlanRect{0, 0, client.width(), client.height()});
    SetScrollRanges(plan.width(), plan.height());
    SetScrollPositions();
    RedrawNow();
}

void CSiteView::OnPlanOpenEnded() {
    // In Point Details mode the What's This cursor comes back once the busy cursor goes.
    if (m_bDetailsMode)
        viewport()->setCursor(Qt::WhatsThisCursor);
    else
        viewport()->unsetCursor();
}

void CSiteView::BoardRestored() {
    if (!m_bBoardLost)
        return;
    m_bBoardLost = false;
    ShowStatus(QStringLiteral("Connection to board restored."));
}

void CSiteView::timerEvent(QTimerEvent* pEvent) {
    if (pEvent->timerId() == m_nTimer)
        OnTimer();
    // Every timer event, ours or not, still reaches the base class.
    QAbstractScrollArea::timerEvent(pEvent);
}

void CSiteView::OnTimer() {
    // The flag is copied out under the receiver state's lock, so the lock is not held while the
    // status command is sent.
    const bool bSweepRunning =
        g_receiverState.WithLock([](const ReceiverState& state) { return state.sweepRunning; });
    if (!bSweepRunning)
        SendCommand(0, nullptr, kCmdStatus);
}

void CSiteView::paintEvent(QPaintEvent* pEvent) {
    // Qt clips the drawing to the event's region. If the layer was rebuilt during a paint of
    // UpdatePanels' two strips, the rest still shows the old layer, so a full update is queued.
    // The next Render then finds the key matching and draws only the panels.
    const QImage& picture = Render();
    QPainter dc(viewport());
    dc.drawImage(0, 0, picture);
    // A layer drawn again for a paint of the panels alone shows everywhere.
    if (m_bLayerRebuilt && !(QRegion(viewport()->rect()) - pEvent->region()).isEmpty())
        viewport()->update();
}

void CSiteView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    const QSize client = ClientSize();
    // The client size is part of the layer key, so a resize always rebuilds the layer at the next
    // paint.
    g_plan.FitClient(PlanRect{0, 0, client.width(), client.height()});
    viewport()->update();
}

CSiteView::LayerKey CSiteView::CurrentLayerKey() const {
    // The key holds what the plan layer is drawn from: the g_plan geometry, the DPI (the font
    // size), the plan image's cacheKey, the data pointer, the point counts, the scale and the Set
    // Scale taps. Equal keys let Render reuse the layer.
    LayerKey key;
    key.client = ClientSize();
    key.viewLeft = g_plan.ViewLeft();
    key.viewRight = g_plan.ViewRight();
    key.viewTop = g_plan.ViewTop();
    key.viewBottom = g_plan.ViewBottom();
    key.centreX = g_plan.CentreX();
    key.centreY = g_plan.CentreY();
    key.zoom = g_plan.Zoom();
    key.dpi = logicalDpiY();
    const CSurveySession& survey = m_session.Survey();
    key.bProjectionLoaded = survey.ProjectionLoaded();
    key.bDataFileOpen = survey.DataFileOpen();
    key.planKey = survey.Plan().cacheKey();
    key.pSiteData = survey.Data();
    if (const CSiteData* pData = survey.Data()) {
        // Points are only appended or marked deleted, so these two counts see every change.
        key.nPoints = pData->GetPointCount();
        // Every point is walked at each paint, so this cost grows with the survey.
        for (const _scandata& point : pData->m_listPoints)
            key.nDeleted += point.deleted != 0;
    }
    // No scale is stored as 0, the value the field takes for no scale bar.
    key.metresPerPixel = m_session.Site().MetresPerPixel().value_or(0);
    // Besides the count, only the first and last taps enter the key; with two taps, that is both
    // of them.
    key.nScaleTaps = static_cast<int>(m_scaleTaps.size());
    if (!m_scaleTaps.empty()) {
        key.tapAx = m_scaleTaps.front().x;
        key.tapAy = m_scaleTaps.front().y;
        key.tapBx = m_scaleTaps.back().x;
        key.tapBy = m_scaleTaps.back().y;
    }
    return key;
}

QImage CSiteView::Render() {
    const QSize client = ClientSize();
    // W and H are at least 1, so a zero-sized viewport still gets a 1×1 picture.
    const int W = std::max(client.width(), 1);
    const int H = std::max(client.height(), 1);
    const LayerKey key = CurrentLayerKey();
    // The size is compared before the picture is reallocated, so a new picture, whose pixels are
    // undefined, always gets its layer drawn.
    m_bLayerRebuilt = m_bLayerStale || !(key == m_layerKey) || m_picture.size() != QSize(W, H);
    if (m_picture.size() != QSize(W, H))
        m_picture = QImage(W, H, QImage::Format_RGB32);
    QFont font(QStringLiteral("System"));
    font.setPixelSize(PointFontPixels(80, logicalDpiY()));
    if (m_bLayerRebuilt) {
        QPainter dc(&m_picture);
        dc.setFont(font);
        DrawPlanLayer(dc, W, H);
        // The key and the stale flag are updated only after the layer is drawn, so they describe
        // what the picture holds.
        m_layerKey = key;
        m_bLayerStale = false;
        ++m_nLayerBuilds;
    }
    // The panels are opaque over their rows, so they are drawn over the last paint's.
    QPainter dc(&m_picture);
    dc.setFont(font);
    DrawPanels(dc, W, H);
    dc.end();
    // QImage shares its pixels implicitly, so returning it copies no pixel data.
    return m_picture;
}

void CSiteView::DrawPlanLayer(QPainter& dc, int W, int H) {
    m_picture.fill(Qt::black); // a new picture is black: the plan's surroundings
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);

    if (m_session.Survey().ProjectionLoaded()) {
        const QImage& plan = m_session.Survey().Plan();
        PlanRect dest{0, 0, W, H};
        PlanRect source{};
        // ClipToPicture fills source (plan pixels) and dest (client pixels) with the visible part.
        // If either is empty, e.g. a plan scrolled wholly out of view, nothing is blitted and the
        // black fill stays.
        g_plan.ClipToPicture(dest, source);
        if (source.right > source.left && source.bottom > source.top && dest.right > dest.left &&
            dest.bottom > dest.top) {
            dc.drawImage(QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top),
                         plan,
                         QRect(source.left, source.top, source.right - source.left,
                               source.bottom - source.top));
        }
        // The plan-pixel rectangle on show, which the map and the markers use to place what they
        // draw on the client.
        const PlanWindow window{g_plan.ViewLeft(), g_plan.ViewRight(), g_plan.ViewTop(),
                                g_plan.ViewBottom()};
        if (m_session.Coverage().Enabled())
            m_coverageLayer.Draw(dc, m_session.Coverage(), window, QSize(W, H));
        DrawMarkers(dc, window, QSize(W, H),
                    {QRect(0, 0, W, kReadoutPanelHeight),
                     QRect(0, H - kStatusBandHeight, W, kStatusBandHeight)});
        // White marker pixels leave the plan as it is; the ring and arrows darken it.
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // The marker's top-left sits 16 pixels up and left of the client centre, the point the
        // plan is centred on.
        dc.drawImage(W / 2 - 16, H / 2 - 16, m_bmpMarker);
        // SourceOver is set again so the scale marks and bar draw normally over the result.
        dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawScaleMarks(dc, QSize(W, H));
        DrawScale(dc, W, H);
    } else {
        dc.setPen(Qt::white);
        dc.setBackground(Qt::black);
        dc.drawText(QRect(0, H / 2 - 25, W, 50), Qt::AlignHCenter | Qt::AlignTop,
                    QStringLiteral("( SELECT A PROJECTION )"));
    }
}

void CSiteView::DrawMarkers(QPainter& dc, const PlanWindow& window, QSize client,
                            std::initializer_list<QRect> occluders) {
    const CSiteData* pData = m_session.Survey().Data();
    if (!pData)
        return;
    const CSiteData& data = *pData;
    // With the map on, the markers say what the map says, on its scale.
    if (MarkersFollowMap())
        m_markers.SetFill([&coverage = m_session.Coverage()](const _scandata& point) {
            // The model is captured by reference, and the fill is used by the Draw call that
            // follows.
            return PointFillOnMap(coverage.Scale(), coverage.MarkerValue(point.x, point.y));
        });
    else
        m_markers.SetFill({});
    m_markers.Draw(
        dc, window, client, data.GetPointCount(), [&data](int i) { return data.GetPointAt(i); },
        occluders);
    // Leaves the background white and opaque, the state DrawPlanLayer set before the markers, for
    // what is drawn after them.
    dc.setBackground(Qt::white);
    dc.setBackgroundMode(Qt::OpaqueMode);
}

QImage CSiteView::RenderWholePlan(QSize size) {
    // expandedTo keeps the picture at least 1×1, even for an empty size.
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (!m_session.Survey().ProjectionLoaded())
        return picture;
    const QImage& plan = m_session.Survey().Plan();
    QPainter dc(&picture);
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.drawImage(picture.rect(), plan);
    // Smooth scaling applies to the plan image only and is off again before the map and markers.
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    // The window spans the whole plan, so the whole plan's markers are placed, scaled, on the
    // picture.
    const PlanWindow window{0, plan.width(), 0, plan.height()};
    if (m_session.Coverage().Enabled())
        m_coverageLayer.Draw(dc, m_session.Coverage(), window, picture.size());
    // No occluders: the picture has no panels over it.
    DrawMarkers(dc, window, picture.size(), {});
    dc.end();
    return picture;
}

std::optional<PlanPrintout> CSiteView::WholePlanPrintout() {
    const CSurveySession& survey = m_session.Survey();
    // A loaded projection whose plan image is null also gives no printout.
    if (!survey.ProjectionLoaded() || survey.Plan().isNull())
        return std::nullopt;
    const CSiteSession& site = m_session.Site();
    const CCoverageModel& coverage = m_session.Coverage();
    PlanPrintout printout;
    printout.planSize = survey.Plan().size();
    // The render function captures this view, so the printout must not be rendered after the view
    // is gone.
    printout.render = [this](QSize size) { return RenderWholePlan(size); };
    std::string title;
    // E.g. project "Office" with floor "Level 2" gives "Office, Level 2: ", then the projection's
    // file name, then ", " and the data file's name when one is open.
    if (const SiteFloor* pFloor = site.Floor())
        title = site.Project()->name + ", " + pFloor->name + ": ";
    title += g_projection.FileName();
    if (const CSiteData* pData = survey.Data())
        title += ", " + pData->m_strFileName;
    printout.title = title;
    if (coverage.Enabled() && coverage.Grid())
        printout.legend =
            PlanPrintout::MapLegend{coverage.Scale(), coverage.Title(), coverage.Unit()};
    // The marker key is printed only with a data file open and the markers in their own colours
    // rather than the map's.
    printout.bMarkerKey = survey.DataFileOpen() && !MarkersFollowMap();
    printout.metresPerPixel = site.MetresPerPixel();
    return printout;
}

void CSiteView::DrawScale(QPainter& dc, int W, int H) {
    // Part of the plan layer: the bar changes only with the zoom, the client size and the
    // scale, each of which draws the layer again anyway.
    const std::optional<double> scale = m_session.Site().MetresPerPixel();
    const int viewWidth = g_plan.ViewRight() - g_plan.ViewLeft();
    const int viewHeight = g_plan.ViewBottom() - g_plan.ViewTop();
    if (!scale || viewWidth <= 0 || viewHeight <= 0)
        return;
    // A bar is a length in every direction: none while the plan is stretched more one way
    // than the other (Keep Proportions draws it undistorted).
    const double across = double(W) / viewWidth, down = double(H) / viewHeight;
    // across and down are client pixels per plan pixel. E.g. 800/400 = 2.0 and 600/310 ≈ 1.935
    // differ by about 0.065, which is more than 0.02, so no bar is drawn.
    if (std::abs(across - down) > 0.01 * across)
        return;
    // Metres per client pixel: metres per plan pixel times plan pixels per client pixel. E.g. 0.05
    // m with 400 plan pixels on 800 client pixels gives 0.025; ScaleBarFor may still give no bar.
    const std::optional<ScaleBarShape> bar = ScaleBarFor(*scale * viewWidth / W);
    if (bar)
        PaintScaleBar(dc, *bar, QPoint(8, H - kStatusBandHeight - 8));
}

void CSiteView::DrawPanels(QPainter& dc, int W, int H) {
    PanelValues values;
    values.readout = g_receiverState.Readout();
    const CSurveySession& survey = m_session.Survey();
    values.bDataFileOpen = survey.DataFileOpen();
    if (const CSiteData* pData = survey.Data()) {
        values.nPointCount = pData->GetPointCount();
        values.strDataFileName = pData->m_strFileName;
        values.nDataFileLength = pData->m_nFileLength;
    }
    values.bProjectionLoaded = survey.ProjectionLoaded();
    values.strProjectionName = g_projection.FileName();
    values.nProjectionLength = g_projection.FileLength();
    // The zoom percent is taken against the whole client rectangle.
    values.nZoomPercent = g_plan.ZoomPercent(PlanRect{0, 0, W, H});
    dc.setBackgroundMode(Qt::OpaqueMode);
    // m_panelTexts is replaced at every paint: the readout panel's texts first, then the status
    // band's appended.
    m_panelTexts = DrawReadoutPanel(dc, W, values);
    const std::vector<std::string> status = DrawStatusBand(dc, W, H, values);
    m_panelTexts.insert(m_panelTexts.end(), status.begin(), status.end());
}

} // namespace wabrin
