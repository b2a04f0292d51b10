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

QColor BandColour(int band) {
    const Rgb c = BandRgb(band);
    return QColor(c.r, c.g, c.b);
}

MarkerFill BandFill(const _scandata& point) {
    return BandColour(CoverageBand(point.maxPower)).rgba();
}

QPen DashPen() {
    QPen pen(Qt::black, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({18, 6});
    return pen;
}

void CMarkerPainter::DrawLineDirect(QPainter& dc, QPoint from, QPoint to) {
    dc.drawLine(from, to);
}

void CMarkerPainter::DrawCircleDirect(QPainter& dc, QPoint at, MarkerFill fill) {
    if (fill == kHollowFill)
        dc.setBrush(Qt::NoBrush);
    else
        dc.setBrush(QColor::fromRgba(fill));
    dc.drawEllipse(CircleBox(at));
}

const QImage& CMarkerPainter::Sprite(MarkerFill fill) {
    auto it = m_sprites.find(fill);
    if (it != m_sprites.end())
        return it->second;
    // Drawn exactly as the direct drawing does it, on a transparent picture; only its own
    // pixels are copied at paint time.
    QImage sprite(kSpriteSize, kSpriteSize, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter dc(&sprite);
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    DrawCircleDirect(dc, QPoint(kMarkerRadius + kPad, kMarkerRadius + kPad), fill);
    dc.end();
    return m_sprites.emplace(fill, std::move(sprite)).first->second;
}

CMarkerPainter::CMarkerPainter() {
    // The pixels a filled circle paints, whatever its colour: the rows of opaque pixels,
    // each one run (the disc is convex).
    const QImage& sprite = Sprite(BandColour(0).rgba());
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
        else
            m_bExactRuns = false;
    }
}

void CMarkerPainter::DrawSteps(QPainter& dc, std::initializer_list<QRect> occluders) {
    m_device = QRect(0, 0, dc.device()->width(), dc.device()->height());
    FindHidden(occluders);
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    // Circles go straight into a plain picture's memory: the raster painter draws
    // there at once, so the two kinds of drawing keep their order.
    QImage* pPicture = nullptr;
    if (m_bExactRuns && dc.device()->devType() == QInternal::Image && !dc.hasClipping() &&
        dc.transform().isIdentity()) {
        pPicture = static_cast<QImage*>(dc.device());
        if (pPicture->format() != QImage::Format_RGB32)
            pPicture = nullptr;
    }
    m_nCirclesDrawn = m_nLinesDrawn = 0;
    for (const Step& step : m_steps) {
        if (step.bDrawCircle) {
            DrawCircle(dc, pPicture, step.at, step.fill);
            ++m_nCirclesDrawn;
        }
        if (step.bDrawLine) {
            dc.drawLine(step.from, step.at);
            ++m_nLinesDrawn;
        }
    }
}

void CMarkerPainter::FindHidden(std::initializer_list<QRect> occluders) {
    m_covered.Reset(m_device.width(), m_device.height());
    for (const QRect& rect : occluders)
        m_covered.CoverRect(rect.left(), rect.top(), rect.right(), rect.bottom());
    // Backwards: each line, then its circle, against what is painted after them.
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        // A line stays within the box of its ends.
        it->bDrawLine = it->bLine && !m_covered.RectCovered(std::min(it->from.x(), it->at.x()),
                                                            std::min(it->from.y(), it->at.y()),
                                                            std::max(it->from.x(), it->at.x()),
                                                            std::max(it->from.y(), it->at.y()));
        it->bDrawCircle = false;
        for (const Span& span : m_outline)
            if (!m_covered.SpanCovered(it->at.y() + span.dy, it->at.x() + span.dx, span.n)) {
                it->bDrawCircle = true;
                break;
            }
        // A circle cut by the edge is drawn directly; it hides nothing, to be safe. A hollow
        // one hides nothing either.
        if (it->fill != kHollowFill && InsidePicture(it->at))
            for (const Span& span : m_footprint)
                m_covered.CoverSpan(it->at.y() + span.dy, it->at.x() + span.dx, span.n);
    }
}

bool CMarkerPainter::InsidePicture(QPoint at) const {
    const int x = at.x() - kMarkerRadius - kPad, y = at.y() - kMarkerRadius - kPad;
    return x >= 0 && y >= 0 && x + kSpriteSize <= m_device.width() &&
           y + kSpriteSize <= m_device.height();
}

void CMarkerPainter::DrawCircle(QPainter& dc, QImage* pPicture, QPoint at, MarkerFill fill) {
    // A circle cut by the picture's edge is drawn directly: clipping changes where its
    // dashes fall, and the picture must not depend on the drawing method.
    if (!InsidePicture(at)) {
        DrawCircleDirect(dc, at, fill);
        return;
    }
    const QImage& sprite = Sprite(fill);
    // A hollow circle's inside is transparent: it is drawn over what lies under it.
    if (!pPicture || fill == kHollowFill) {
        dc.drawImage(at.x() - kMarkerRadius - kPad, at.y() - kMarkerRadius - kPad, sprite);
        return;
    }
    // Every row of the circle is one run of opaque pixels: copying the runs is what
    // drawing the picture over the plan does.
    for (const Span& span : m_footprint) {
        const uchar* pFrom = sprite.constScanLine(span.dy + kMarkerRadius + kPad) +
                             4 * (span.dx + kMarkerRadius + kPad);
        uchar* pTo = pPicture->scanLine(at.y() + span.dy) + 4 * (at.x() + span.dx);
        std::memcpy(pTo, pFrom, 4 * static_cast<std::size_t>(span.n));
    }
}

} // namespace wabrin
