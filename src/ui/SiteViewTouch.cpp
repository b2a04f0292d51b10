// The site view under a wheel, a touchpad and a touch screen. Ctrl+wheel and a pinch
// run the zoom commands; the wheel and a two-finger drag move the plan by the scroll
// bars' line steps. The zoom and scroll rules are the plan's own: these only call them.
#include "ui/SiteView.h"

#include "plan/SitePlan.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>

namespace wabrin {
namespace {

constexpr int kWheelNotch = 120;       // angle delta of one wheel notch (1/8 degree units)
constexpr double kPinchStep = 1.25;    // a pinch this much wider (or narrower) is one zoom
constexpr double kDragLinePixels = 10; // screen pixels of a two-finger drag per line step
constexpr double kTapSlopPixels = 12;  // a touch that moves less than this is a tap

// Whole steps of rest taken out of it; what remains waits for the next event.
int TakeSteps(int& nRest, int nUnit) {
    const int n = nRest / nUnit; // toward zero
    nRest -= n * nUnit;
    return n;
}

} // namespace

void CSiteView::ScrollLines(int nRight, int nDown) {
    for (int i = 0; i < std::abs(nRight); ++i)
        nRight > 0 ? g_plan.ScrollRight(kLineStep) : g_plan.ScrollLeft(kLineStep);
    for (int i = 0; i < std::abs(nDown); ++i)
        nDown > 0 ? g_plan.ScrollDown(kLineStep) : g_plan.ScrollUp(kLineStep);
    SetScrollPositions();
    viewport()->update();
}

void CSiteView::PinchBy(double factor) {
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    m_pinchRest *= factor;
    while (m_pinchRest >= kPinchStep) {
        m_pinchRest /= kPinchStep;
        OnZoomIn();
    }
    while (m_pinchRest <= 1 / kPinchStep) {
        m_pinchRest *= kPinchStep;
        OnZoomOut();
    }
}

void CSiteView::wheelEvent(QWheelEvent* pEvent) {
    pEvent->accept();
    if (!m_session.Survey().ProjectionLoaded())
        return;
    const QPoint delta = pEvent->angleDelta();
    if (pEvent->modifiers() & Qt::ControlModifier) {
        m_nZoomWheelRest += delta.y() != 0 ? delta.y() : delta.x();
        for (int n = TakeSteps(m_nZoomWheelRest, kWheelNotch); n != 0; n += n > 0 ? -1 : 1)
            n > 0 ? OnZoomIn() : OnZoomOut();
        return;
    }
    // A notch scrolls as many lines as the desktop asks (three by default); a wheel
    // turned away from the user (positive) moves the plan up, to what lies above.
    const int nLines = std::max(1, QApplication::wheelScrollLines());
    m_wheelRest += delta * nLines;
    int nRestX = m_wheelRest.x();
    int nRestY = m_wheelRest.y();
    const int nRight = -TakeSteps(nRestX, kWheelNotch);
    const int nDown = -TakeSteps(nRestY, kWheelNotch);
    m_wheelRest = QPoint(nRestX, nRestY);
    if (nRight != 0 || nDown != 0)
        ScrollLines(nRight, nDown);
}

bool CSiteView::viewportEvent(QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::NativeGesture: {
        auto* pGesture = static_cast<QNativeGestureEvent*>(pEvent);
        if (pGesture->gestureType() == Qt::ZoomNativeGesture &&
            m_session.Survey().ProjectionLoaded())
            PinchBy(1 + pGesture->value());
        pEvent->accept();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        OnTouch(static_cast<QTouchEvent*>(pEvent));
        return true;
    default:
        return QAbstractScrollArea::viewportEvent(pEvent);
    }
}

void CSiteView::OnTouch(QTouchEvent* pEvent) {
    pEvent->accept();
    const QList<QEventPoint>& points = pEvent->points();
    if (pEvent->type() == QEvent::TouchBegin) {
        m_bTouchGesture = false;
        m_dragRest = {};
        m_pinchRest = 1.0;
        m_touchSpan = 0;
        m_touchCentre = points.isEmpty() ? QPointF() : points.first().position();
        return;
    }
    if (pEvent->type() == QEvent::TouchCancel) {
        m_bTouchGesture = false;
        return;
    }
    if (points.size() >= 2) {
        const QPointF a = points[0].position();
        const QPointF b = points[1].position();
        const QPointF centre = (a + b) / 2;
        const double span = std::hypot(a.x() - b.x(), a.y() - b.y());
        if (!m_bTouchGesture) {
            // The second finger has come: from now on a drag or a pinch, never a tap.
            m_bTouchGesture = true;
        } else if (m_session.Survey().ProjectionLoaded()) {
            if (m_touchSpan > 0 && span > 0)
                PinchBy(span / m_touchSpan);
            // The plan follows the fingers: moving them right shows what lies left.
            m_dragRest += centre - m_touchCentre;
            const int nRight = -static_cast<int>(m_dragRest.x() / kDragLinePixels);
            const int nDown = -static_cast<int>(m_dragRest.y() / kDragLinePixels);
            m_dragRest += QPointF(nRight, nDown) * kDragLinePixels;
            if (nRight != 0 || nDown != 0)
                ScrollLines(nRight, nDown);
        }
        m_touchCentre = centre;
        m_touchSpan = span;
        return;
    }
    if (pEvent->type() == QEvent::TouchEnd && !m_bTouchGesture && points.size() == 1) {
        // One finger that stayed put: the surveyor's tap, where the finger was lifted.
        const QPointF at = points.first().position();
        if (std::hypot(at.x() - m_touchCentre.x(), at.y() - m_touchCentre.y()) < kTapSlopPixels)
            OnLButtonDown(at.toPoint());
    }
}

} // namespace wabrin
