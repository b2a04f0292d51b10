// The survey markers drawn the fast way (circle pictures, hidden ones left out) give
// the same picture as drawing every circle and line straight with QPainter.
#include "ui/Markers.h"

#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace wabrin {
namespace {

constexpr int kSize = 240;
// Both pictures get this band painted cyan last, so pixels under it match whatever the markers
// left there; only the fast painter is also handed it in Draw's last argument.
const QRect kPanel(0, 0, kSize, 40); // painted over the points afterwards

// The reference picture: the dashed pen and the opaque white background are set here before
// DrawDirect, while FastMarkers sets neither, so the expected match shows Draw produces the same
// dashes by itself.
QImage StraightMarkers(const std::vector<_scandata>& points, const PlanWindow& view,
                       const MarkerFillOf& fillOf = {}) {
    QImage picture(kSize, kSize, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QPainter dc(&picture);
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    CMarkerPainter::DrawDirect(
        dc, view, QSize(kSize, kSize), static_cast<int>(points.size()),
        [&](int i) { return points[i]; }, fillOf);
    dc.fillRect(kPanel, Qt::cyan);
    return picture;
}

// Takes the painter from the caller so that what it keeps between calls is reused from case to
// case, as in the view.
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
    // A fixed seed makes each walk the same on every run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> step(-nStep, nStep);
    std::vector<_scandata> points;
    int x = (nMin + nMax) / 2, y = (nMin + nMax) / 2;
    for (int i = 0; i < nPoints; ++i) {
        // Clamping keeps points in nMin..nMax, so a range wider than 0..kSize puts points beyond
        // the view.
        x = std::clamp(x + step(random), nMin, nMax);
        y = std::clamp(y + step(random), nMin, nMax);
        _scandata point;
        point.x = x;
        point.y = y;
        // Power in sixteenths of a dBm, cycling through -110..-21 dBm; for example i = 1 gives
        // (-110 + 13) * 16 = -1552.
        point.maxPower = static_cast<std::int16_t>((-110 + (i * 13) % 90) * 16);
        // Marks points 3, 10, 17 and so on as deleted.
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
    // The painter is shared so that the cases also check that one drawing's leftovers do not spoil
    // the next.
    CMarkerPainter painter; // one painter for every case, as the view keeps it
    for (const Case& c : cases) {
        const QImage straight = StraightMarkers(c.points, c.view);
        const QImage fast = FastMarkers(painter, c.points, c.view);
        int nDiffer = 0;
        // Counts every differing pixel rather than stopping at the first, so a failure shows how
        // far off the pictures are.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                nDiffer += straight.pixel(x, y) != fast.pixel(x, y);
        EXPECT_EQ(nDiffer, 0) << c.what;
    }
    // The dense walk does hide most of itself.
    FastMarkers(painter, cases[0].points, whole);
    // The count read after this Draw of 400 points: fewer circles than points means hidden ones
    // were left out.
    EXPECT_LT(painter.CirclesDrawn(), 400);
}

// Filled from the map (any colour) or hollow (no value: the picture shows through), the
// fast drawing still matches the straight one, and a hollow circle hides nothing under it.
TEST(Markers, MapColoursAndHollowCirclesDrawAsTheStraightDrawingDoes) {
    // Points whose power divides by 3 are hollow; the rest are opaque, coloured from the low bytes
    // of power, x and y so that neighbours differ. For example -32 * 16 = -512 leaves -2 and is
    // filled, while -33 * 16 = -528 is hollow.
    const MarkerFillOf fillOf = [](const _scandata& point) -> MarkerFill {
        if (point.maxPower % 3 == 0)
            return kHollowFill;
        return 0xff000000u | static_cast<std::uint32_t>(point.maxPower & 0xff) << 16 |
               static_cast<std::uint32_t>(point.x & 0xff) << 8 |
               static_cast<std::uint32_t>(point.y & 0xff);
    };
    const PlanWindow whole{0, kSize, 0, kSize};
    CMarkerPainter painter;
    // Gives the fast painter the same rule that StraightMarkers passes to DrawDirect.
    painter.SetFill(fillOf);
    for (const auto& points :
         {Walk(6, 300, 10, 0, kSize, false), Walk(7, 200, 25, -30, kSize + 30, true)}) {
        const QImage straight = StraightMarkers(points, whole, fillOf);
        const QImage fast = FastMarkers(painter, points, whole);
        EXPECT_EQ(straight, fast);
    }
    // A hollow circle over a filled one leaves the filled one's centre showing.
    const std::vector<_scandata> stacked = {{100, 100, -32 * 16, 0, 0}, {100, 100, -33 * 16, 0, 0}};
    ASSERT_NE(fillOf(stacked[0]), kHollowFill);
    ASSERT_EQ(fillOf(stacked[1]), kHollowFill);
    // The hollow point comes second, so it is drawn over the filled one.
    const QImage picture = FastMarkers(painter, stacked, whole);
    // The centre still shows the first point's fill, so the hollow circle hid nothing.
    EXPECT_EQ(picture.pixel(100, 100), fillOf(stacked[0]));
}

// The survey path's rules, which the fast and the straight drawing share: in a view of
// plan 0..100 shown on 200 x 200 client pixels, which circles come and which lines
// lead into them, from where.
struct PathStep {
    QPoint at;
    QPoint from; // only when bLine
    int band;
    bool bLine;
    // `from` is compared only for steps with a line; the expected steps without one leave it
    // empty.
    bool operator==(const PathStep& o) const {
        return at == o.at && band == o.band && bLine == o.bLine && (!bLine || from == o.from);
    }
};
// Google Test uses this to print steps in failure messages.
void PrintTo(const PathStep& s, std::ostream* os) {
    *os << "(" << s.at.x() << "," << s.at.y() << ") band " << s.band;
    if (s.bLine)
        *os << " line from (" << s.from.x() << "," << s.from.y() << ")";
}

// The default power is -2000, that is -125 dBm; `deleted` is 0 or 1.
_scandata Point(int x, int y, std::int16_t maxPower = -2000, int deleted = 0) {
    _scandata point;
    point.x = x;
    point.y = y;
    point.maxPower = maxPower;
    point.deleted = static_cast<std::uint8_t>(deleted);
    return point;
}

TEST(Markers, ThePathSkipsDeletedPointsAndLeadsOnlyIntoVisibleOnes) {
    // Plan 0..100 on 200 pixels makes each plan unit two pixels, so (10, 20) lands at (20, 40) and
    // (150, 10) at (300, 20).
    const PlanWindow view{0, 100, 0, 100};
    const QSize client(200, 200);
    const struct {
        const char* name;
        std::vector<_scandata> points;
        std::vector<PathStep> steps;
    } cases[] = {
        {"a single point: a circle and no line", {Point(10, 20)}, {{{20, 40}, {}, 0, false}}},
        {"a deleted point: the path rejoins around it",
         {Point(10, 10), Point(50, 50, 0, 1), Point(90, 90)},
         {{{20, 20}, {}, 0, false}, {{180, 180}, {20, 20}, 0, true}}},
        {"a deleted first point: the next live one starts the path",
         {Point(50, 50, 0, 1), Point(30, 30)},
         {{{60, 60}, {}, 0, false}}},
        {"only deleted points: nothing", {Point(10, 10, 0, 1), Point(20, 20, 0, 1)}, {}},
        {"a point beyond the view: no circle, no line into it; the next line starts there",
         {Point(10, 10), Point(150, 10), Point(90, 90)},
         {{{20, 20}, {}, 0, false}, {{180, 180}, {300, 20}, 0, true}}},
        {"the first point beyond the view still starts the path",
         {Point(-20, 10), Point(30, 30)},
         {{{60, 60}, {-40, 20}, 0, true}}},
        {"points on the view's edges are visible",
         {Point(0, 0), Point(100, 100)},
         {{{0, 0}, {}, 0, false}, {{200, 200}, {0, 0}, 0, true}}},
        {"bands by power, truncated to whole dBm",
         {Point(10, 10, -1455), Point(20, 10, -91 * 16), Point(30, 10, -30 * 16),
          Point(40, 10, -50 * 16)},
         {{{20, 20}, {}, 1, false},
          {{40, 20}, {20, 20}, 0, true},
          {{60, 20}, {40, 20}, 4, true},
          {{80, 20}, {60, 20}, 3, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Index i is cast to size_t because the callbacks hand out int indices.
        const auto get = [&](int i) { return c.points[static_cast<std::size_t>(i)]; };
        std::vector<PathStep> steps;
        // Records each callback with its point's band. In the last case, -1455 truncates to -90
        // dBm, band 1, and -91 dBm gives band 0.
        CMarkerPainter::ForEachVisiblePoint(
            view, client, static_cast<int>(c.points.size()), get,
            [&](QPoint at, QPoint from, const _scandata& point, bool bLine) {
                steps.push_back({at, from, CoverageBand(point.maxPower), bLine});
            });
        EXPECT_EQ(steps, c.steps);

        // The fast drawing draws exactly those (none hides another here).
        QImage picture(client, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QPainter dc(&picture);
        // A fresh painter for each case, so the counts belong to this one drawing.
        CMarkerPainter painter;
        painter.Draw(dc, view, client, static_cast<int>(c.points.size()), get);
        // One circle for each step and one line for each step with a line, since no point here
        // covers another.
        EXPECT_EQ(painter.CirclesDrawn(), static_cast<int>(c.steps.size()));
        EXPECT_EQ(painter.LinesDrawn(),
                  static_cast<int>(std::count_if(c.steps.begin(), c.steps.end(),
                                                 [](const PathStep& s) { return s.bLine; })));
    }
}

} // namespace
} // namespace wabrin
