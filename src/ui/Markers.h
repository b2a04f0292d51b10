// Survey point markers and the dashed path: a circle per live point, filled with the
// colour of its coverage band, and lines joining the points in recording order.
#pragma once

#include "survey/ScanData.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QSize>
#include <array>
#include <cstdint>

class QPainter;

namespace wabrin {

// Coverage band 0..4 of a peak power in 1/16 dBm (whole dBm truncated toward zero):
// below -90, -90..-71, -70..-51, -50..-31, -30 and up.
int CoverageBand(std::int16_t maxPower);
QColor BandColour(int band);

// The outline pen of markers and path lines: black dashes, width 1.
QPen DashPen();
constexpr int kMarkerRadius = 10;

// The part of the plan in the view (edges included) and the plan-to-client mapping
// of the site plan geometry, for the marker loop.
struct PlanWindow {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool Visible(int px, int py) const {
        return left <= px && px <= right && top <= py && py <= bottom;
    }
    // Valid only for a window with width and height.
    QPoint ToClient(int px, int py, QSize client) const {
        return QPoint((px - left) * client.width() / (right - left),
                      (py - top) * client.height() / (bottom - top));
    }
};

// Draws the points of a survey, each fetched once. Circles come from one picture per
// band made once, so a paint costs a block copy per visible point plus the path lines.
// The painter must be in opaque background mode with a white background: the gaps of
// the dashes are white.
class CMarkerPainter {
public:
    CMarkerPainter();

    template <class GetPoint>
    void Draw(QPainter& dc, const PlanWindow& view, QSize client, int nCount, GetPoint&& getPoint) {
        if (view.right <= view.left || view.bottom <= view.top)
            return;
        BeginPath(dc);
        bool bFirst = true;
        QPoint last;
        for (int i = 0; i < nCount; ++i) {
            const _scandata point = getPoint(i);
            if (point.deleted != 0)
                continue;
            const QPoint at = view.ToClient(point.x, point.y, client);
            const bool bVisible = view.Visible(point.x, point.y);
            if (bVisible)
                DrawCircle(dc, at, CoverageBand(point.maxPower));
            if (!bFirst && bVisible)
                DrawSegment(dc, last, at);
            bFirst = false;
            last = at;
        }
    }

    // The same marker straight with QPainter: ellipse with the band brush.
    static void DrawCircleDirect(QPainter& dc, QPoint at, int band);

private:
    void BeginPath(QPainter& dc);
    void DrawCircle(QPainter& dc, QPoint at, int band);
    void DrawSegment(QPainter& dc, QPoint from, QPoint to);

    std::array<QImage, 5> m_sprites;
};

} // namespace wabrin
