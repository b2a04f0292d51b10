// The site view's scrolling: the scroll bars' actions and the arrow keys move the
// plan's centre by plan pixels, whatever the zoom; any other change of a bar's value
// moves the centre to it.
#include "ui/SiteView.h"

#include "plan/SitePlan.h"

#include <QKeyEvent>
#include <QScrollBar>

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

} // namespace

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

void CSiteView::OnScrollValue(Qt::Orientation orientation, int nValue) {
    if (m_bSettingScroll)
        return;
    // An action has already moved the centre and put the box on it; any other change
    // of the value moves the centre there, as dragging the box does.
    if (orientation == Qt::Horizontal) {
        if (nValue != g_plan.CentreX())
            OnHScroll(SB_THUMBTRACK, nValue);
    } else if (nValue != g_plan.CentreY()) {
        OnVScroll(SB_THUMBTRACK, nValue);
    }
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
    case Qt::Key_Escape: // leaves the tap mode that stays on until left
        if (!m_bDetailsMode && !m_bScaleMode) {
            QWidget::keyPressEvent(pEvent);
            return;
        }
        SetDetailsMode(false);
        if (m_bScaleMode) {
            EndScaleMode();
            ShowStatus(QString());
        }
        break;
    default:
        QWidget::keyPressEvent(pEvent); // other keys: nothing of ours
        return;
    }
    RedrawNow();
    pEvent->accept();
}

} // namespace wabrin
