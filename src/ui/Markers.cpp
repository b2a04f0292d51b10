#include "ui/Markers.h"

#include <QPainter>
#include <algorithm>

namespace wabrin {
namespace {
constexpr int kPad = 2; // room for the outline around the circle's box
constexpr int kSpriteSize = 2 * kMarkerRadius + 2 * kPad + 1;

QRect CircleBox(QPoint at) {
    return QRect(at.x() - kMarkerRadius, at.y() - kMarkerRadius, 2 * kMarkerRadius,
                 2 * kMarkerRadius);
}
} // namespace

int CoverageBand(std::int16_t maxPower) {
    const int p = maxPower / 16; // truncates toward zero: -1455 is -90 dBm
    if (p < -90)
        return 0;
    if (p < -70)
        return 1;
    if (p < -50)
        return 2;
    if (p < -30)
        return 3;
    return 4;
}

QColor BandColour(int band) {
    static const QColor colours[5] = {QColor(0, 0, 0), QColor(192, 0, 0), QColor(0, 192, 0),
                                      QColor(0, 0, 192), QColor(255, 255, 255)};
    return colours[std::clamp(band, 0, 4)];
}

QPen DashPen() {
    QPen pen(Qt::black, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({18, 6});
    return pen;
}

void CMarkerPainter::DrawCircleDirect(QPainter& dc, QPoint at, int band) {
    dc.setBrush(BandColour(band));
    dc.drawEllipse(CircleBox(at));
}

CMarkerPainter::CMarkerPainter() {
    // Each band's circle drawn once, exactly as the direct drawing does it, on a
    // transparent picture; only its own pixels are copied at paint time.
    for (int band = 0; band < 5; ++band) {
        QImage sprite(kSpriteSize, kSpriteSize, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        QPainter dc(&sprite);
        dc.setPen(DashPen());
        dc.setBackgroundMode(Qt::OpaqueMode);
        dc.setBackground(Qt::white);
        DrawCircleDirect(dc, QPoint(kMarkerRadius + kPad, kMarkerRadius + kPad), band);
        dc.end();
        m_sprites[band] = std::move(sprite);
    }
}

void CMarkerPainter::BeginPath(QPainter& dc) {
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
}

void CMarkerPainter::DrawCircle(QPainter& dc, QPoint at, int band) {
    dc.drawImage(at.x() - kMarkerRadius - kPad, at.y() - kMarkerRadius - kPad, m_sprites[band]);
}

void CMarkerPainter::DrawSegment(QPainter& dc, QPoint from, QPoint to) {
    dc.drawLine(from, to);
}

} // namespace wabrin
