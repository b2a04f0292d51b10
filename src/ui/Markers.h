// Survey point markers and the dashed path: a circle per live point, filled with the
// colour of its coverage band, and lines joining the points in recording order.
#pragma once

#include "coverage/Bands.h"
#include "survey/ScanData.h"
#include "ui/OcclusionMask.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

class QPainter;

namespace wabrin {

// The colour of coverage band 0..4 (CoverageBand of a peak power).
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
// band made once, so a circle costs a block copy instead of a dashed ellipse. Before
// drawing, a pass from the last point back finds the circles and lines that later
// circles (and the panels drawn over the plan afterwards) hide completely; those are
// not drawn, which leaves every visible pixel as drawing all of them would. The
// painter must be in opaque background mode with a white background: the gaps of the
// dashes are white.
class CMarkerPainter {
public:
    CMarkerPainter();

    // occluders: rectangles that are painted over opaquely after the points.
    template <class GetPoint>
    void Draw(QPainter& dc, const PlanWindow& view, QSize client, int nCount, GetPoint&& getPoint,
              std::initializer_list<QRect> occluders = {}) {
        m_steps.clear();
        ForEachVisiblePoint(
            view, client, nCount, getPoint, [&](QPoint at, QPoint from, int band, bool bLine) {
                m_steps.push_back({at, from, static_cast<std::int8_t>(band), bLine, true, true});
            });
        DrawSteps(dc, occluders);
    }

    // Circles and lines the last Draw painted (the rest were hidden).
    int CirclesDrawn() const { return m_nCirclesDrawn; }
    int LinesDrawn() const { return m_nLinesDrawn; }

    // The same marker straight with QPainter: ellipse with the band brush.
    static void DrawCircleDirect(QPainter& dc, QPoint at, int band);
    static void DrawLineDirect(QPainter& dc, QPoint from, QPoint to);

    // Every circle and line drawn straight with QPainter, in path order: the reference
    // that Draw must match pixel for pixel, and the benchmark's baseline.
    template <class GetPoint>
    static void DrawDirect(QPainter& dc, const PlanWindow& view, QSize client, int nCount,
                           GetPoint&& getPoint) {
        ForEachVisiblePoint(view, client, nCount, getPoint,
                            [&](QPoint at, QPoint from, int band, bool bLine) {
                                DrawCircleDirect(dc, at, band);
                                if (bLine)
                                    DrawLineDirect(dc, from, at);
                            });
    }

    // The survey path: f(at, from, band, bLine) for each visible live point, in order,
    // with its client position, the position of the live point before it (visible or
    // not) and whether a path line leads into it. Deleted points are left out of the
    // path; a view without width or height shows nothing.
    template <class GetPoint, class F>
    static void ForEachVisiblePoint(const PlanWindow& view, QSize client, int nCount,
                                    GetPoint&& getPoint, F&& f) {
        if (view.right <= view.left || view.bottom <= view.top)
            return;
        bool bFirst = true;
        QPoint last;
        for (int i = 0; i < nCount; ++i) {
            const _scandata point = getPoint(i);
            if (point.deleted != 0)
                continue;
            const QPoint at = view.ToClient(point.x, point.y, client);
            if (view.Visible(point.x, point.y))
                f(at, last, CoverageBand(point.maxPower), !bFirst);
            bFirst = false; // every live point moves the path on
            last = at;
        }
    }

private:
    // One visible point: its circle, then the path line into it.
    struct Step {
        QPoint at;
        QPoint from;
        std::int8_t band;
        bool bLine;
        bool bDrawCircle;
        bool bDrawLine;
    };

    void DrawSteps(QPainter& dc, std::initializer_list<QRect> occluders);
    void FindHidden(std::initializer_list<QRect> occluders);
    bool InsidePicture(QPoint at) const; // the circle's whole picture lies in the picture
    void DrawCircle(QPainter& dc, QImage* pPicture, QPoint at, int band);

    std::array<QImage, 5> m_sprites;
    // The circle's pixels per sprite row: first column and count, relative to the centre.
    struct Span {
        int dy, dx, n;
    };
    std::vector<Span> m_outline;   // from the first to the last pixel of each row
    std::vector<Span> m_footprint; // the rows that are one run of pixels
    QRect m_device;                // the picture being drawn on
    std::vector<Step> m_steps;
    bool m_bExactRuns = true; // every row of a circle is one run of pixels
    COcclusionMask m_covered;
    int m_nCirclesDrawn = 0;
    int m_nLinesDrawn = 0;
};

} // namespace wabrin
