#include "ui/Markers.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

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
    // The pixels a circle paints, whatever its band: the rows of opaque pixels, each
    // one run (the disc is convex).
    const QImage& sprite = m_sprites[0];
    for (int y = 0; y < kSpriteSize; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < kSpriteSize; ++x)
            if (qAlpha(sprite.pixel(x, y)) == 255) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        const Span span{y - kMarkerRadius - kPad, first - kMarkerRadius - kPad, last - first + 1};
        m_outline.push_back(span);
        // Only a row whose opaque pixels form one run covers what lies under it.
        bool bRun = true;
        for (int x = first; bRun && x <= last; ++x)
            bRun = qAlpha(sprite.pixel(x, y)) == 255;
        if (bRun)
            m_footprint.push_back(span);
    }
}

void CMarkerPainter::DrawSteps(QPainter& dc, std::initializer_list<QRect> occluders) {
    m_device = QRect(0, 0, dc.device()->width(), dc.device()->height());
    FindHidden(occluders);
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    for (const Step& step : m_steps) {
        if (step.bDrawCircle)
            DrawCircle(dc, step.at, step.band);
        if (step.bDrawLine)
            dc.drawLine(step.from, step.at);
    }
}

void CMarkerPainter::FindHidden(std::initializer_list<QRect> occluders) {
    const std::size_t nPixels =
        static_cast<std::size_t>(m_device.width()) * static_cast<std::size_t>(m_device.height());
    m_covered.assign(nPixels, 0);
    for (const QRect& rect : occluders)
        Cover(rect);
    // Backwards: each line, then its circle, against what is painted after them.
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        if (it->bLine) {
            // A line stays within the box of its ends.
            const QRect box(
                QPoint(std::min(it->from.x(), it->at.x()), std::min(it->from.y(), it->at.y())),
                QPoint(std::max(it->from.x(), it->at.x()), std::max(it->from.y(), it->at.y())));
            it->bDrawLine = box.intersects(m_device) && !Covered(box);
        } else {
            it->bDrawLine = false;
        }
        it->bDrawCircle = !CircleCovered(it->at);
        CoverCircle(it->at);
    }
}

bool CMarkerPainter::Covered(const QRect& area) const {
    const QRect clipped = area.intersected(m_device);
    const std::size_t nStride = static_cast<std::size_t>(m_device.width());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const std::uint8_t* pRow = m_covered.data() + y * nStride + clipped.left();
        if (std::memchr(pRow, 0, static_cast<std::size_t>(clipped.width())) != nullptr)
            return false;
    }
    return true;
}

void CMarkerPainter::Cover(const QRect& area) {
    const QRect clipped = area.intersected(m_device);
    const std::size_t nStride = static_cast<std::size_t>(m_device.width());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        std::memset(m_covered.data() + y * nStride + clipped.left(), 1,
                    static_cast<std::size_t>(clipped.width()));
}

bool CMarkerPainter::CircleCovered(QPoint at) const {
    for (const Span& span : m_outline)
        if (!Covered(QRect(at.x() + span.dx, at.y() + span.dy, span.n, 1)))
            return false;
    return true;
}

void CMarkerPainter::CoverCircle(QPoint at) {
    // A circle cut by the edge is drawn directly; it hides nothing, to be safe.
    const QRect box(at.x() - kMarkerRadius - kPad, at.y() - kMarkerRadius - kPad, kSpriteSize,
                    kSpriteSize);
    if (!m_device.contains(box))
        return;
    for (const Span& span : m_footprint)
        Cover(QRect(at.x() + span.dx, at.y() + span.dy, span.n, 1));
}

void CMarkerPainter::DrawCircle(QPainter& dc, QPoint at, int band) {
    // A circle cut by the picture's edge is drawn directly: clipping changes where its
    // dashes fall, and the picture must not depend on the drawing method.
    const QRect box(at.x() - kMarkerRadius - kPad, at.y() - kMarkerRadius - kPad, kSpriteSize,
                    kSpriteSize);
    if (!m_device.contains(box)) {
        DrawCircleDirect(dc, at, band);
        return;
    }
    dc.drawImage(box.topLeft(), m_sprites[band]);
}

} // namespace wabrin
