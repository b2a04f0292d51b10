// The survey markers drawn the fast way (circle pictures, hidden ones left out) give
// the same picture as drawing every circle and line straight with QPainter.
#include "ui/Markers.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace wabrin {
namespace {

constexpr int kSize = 240;
const QRect kPanel(0, 0, kSize, 40); // painted over the points afterwards

QImage StraightMarkers(const std::vector<_scandata>& points, const PlanWindow& view) {
    QImage picture(kSize, kSize, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QPainter dc(&picture);
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    CMarkerPainter::DrawDirect(dc, view, QSize(kSize, kSize), static_cast<int>(points.size()),
                               [&](int i) { return points[i]; });
    dc.fillRect(kPanel, Qt::cyan);
    return picture;
}

QImage FastMarkers(CMarkerPainter& painter, const std::vector<_scandata>& points,
                   const PlanWindow& view) {
    QImage picture(kSize, kSize, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QPainter dc(&picture);
    painter.Draw(dc, view, QSize(kSize, kSize), static_cast<int>(points.size()),
                 [&](int i) { return points[static_cast<std::size_t>(i)]; }, {kPanel});
    dc.fillRect(kPanel, Qt::cyan);
    return picture;
}

// A walk of small steps; every seventh point deleted when asked.
std::vector<_scandata> Walk(unsigned seed, int nPoints, int nStep, int nMin, int nMax,
                            bool bDeletions) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> step(-nStep, nStep);
    std::vector<_scandata> points;
    int x = (nMin + nMax) / 2, y = (nMin + nMax) / 2;
    for (int i = 0; i < nPoints; ++i) {
        x = std::clamp(x + step(random), nMin, nMax);
        y = std::clamp(y + step(random), nMin, nMax);
        _scandata point;
        point.x = x;
        point.y = y;
        point.maxPower = static_cast<std::int16_t>((-110 + (i * 13) % 90) * 16);
        point.deleted = bDeletions && i % 7 == 3;
        points.push_back(point);
    }
    return points;
}

TEST(Markers, LeavingOutHiddenCirclesAndLinesChangesNoPixel) {
    struct Case {
        const char* what;
        std::vector<_scandata> points;
        PlanWindow view;
    };
    const PlanWindow whole{0, kSize, 0, kSize};
    const Case cases[] = {
        {"a dense walk", Walk(1, 400, 10, 0, kSize, false), whole},
        {"a dense walk with deleted points", Walk(2, 400, 10, 0, kSize, true), whole},
        {"long steps", Walk(3, 60, 90, 0, kSize, false), whole},
        {"along the edges and beyond the view", Walk(4, 300, 25, -30, kSize + 30, false), whole},
        {"zoomed in, most points outside", Walk(5, 300, 12, 0, kSize, false),
         PlanWindow{60, 180, 60, 180}},
        {"two points on top of each other", {{50, 60, -800, 0, 0}, {50, 60, -200, 0, 0}}, whole},
    };
    CMarkerPainter painter; // one painter for every case, as the view keeps it
    for (const Case& c : cases) {
        const QImage straight = StraightMarkers(c.points, c.view);
        const QImage fast = FastMarkers(painter, c.points, c.view);
        int nDiffer = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                nDiffer += straight.pixel(x, y) != fast.pixel(x, y);
        EXPECT_EQ(nDiffer, 0) << c.what;
    }
    // The dense walk does hide most of itself.
    FastMarkers(painter, cases[0].points, whole);
    EXPECT_LT(painter.CirclesDrawn(), 400);
}

} // namespace
} // namespace wabrin
