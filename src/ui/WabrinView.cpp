/*
 * Paints the start-up view: the splash bitmap, with a coloured band across the top that carries
 * the receiver's firmware and serial number. paintEvent copies an image from Render, which runs
 * OnDraw into a black off-screen picture. Every pixel is therefore painted, which is why the
 * widget is marked opaque. A mouse press beeps and emits tapped.
 */
#include "ui/WabrinView.h"

#include "link/ReceiverState.h"
#include "ui/Draw.h"
#include "ui/Panels.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

namespace wabrin {
namespace {
const QColor kBandColour(128, 128, 192);
constexpr int kBandHeight = 50;
constexpr int kBannerPoints = 20;
} // namespace

// snprintf stops at 127 characters plus the terminator, so a longer readout is cut short instead
// of overflowing.
std::string BannerText(const ReceiverReadout& readout) {
    char text[128];
    std::snprintf(text, sizeof text, "(Firmware %s) (SN %s)", readout.firmwareVersion,
                  readout.serialNumber);
    return text;
}

CWabrinView::CWabrinView(QWidget* pParent) : QWidget(pParent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage CWabrinView::Render() const {
    // The size is at least 1x1, so a widget with zero size still gets a valid image.
    QImage picture(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter dc(&picture);
    OnDraw(dc, width(), height());
    return picture;
}

void CWabrinView::OnDraw(QPainter& dc, int w, int h) const {
    // The splash is stretched 5 pixels down; its bottom rows fall outside the view.
    g_draw.DrawBitmap(dc, IDB_SPLASH, 5, w, h);
    dc.fillRect(QRect(0, 0, w, kBandHeight), kBandColour);

    // 20 points on this screen; Arial where installed, else fontconfig's stand-in.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(PointFontPixels(10 * kBannerPoints, logicalDpiY()));
    dc.setFont(font);
    dc.setPen(Qt::white);
    dc.setBackground(kBandColour);
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.drawText(QRect(0, 0, w, kBandHeight), Qt::AlignHCenter | Qt::AlignTop,
                QString::fromStdString(BannerText(g_receiverState.Readout())));
}

void CWabrinView::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    dc.drawImage(0, 0, Render());
}

void CWabrinView::mousePressEvent(QMouseEvent* pEvent) {
    QApplication::beep();
    pEvent->accept();
    emit tapped();
}

} // namespace wabrin
