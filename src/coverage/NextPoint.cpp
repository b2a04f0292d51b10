// "Measure here next": the position that lowers the map's summed error variance (the
// kriging variance times each node's local scale, Uncertainty()'s square) the most. The
// kriging variance does not depend on the readings, only on where they were taken, so a
// candidate's effect is known before anyone stands there: for each candidate the variance
// of the nodes near it is computed again as if it had been measured.
//
// Both the candidates and the nodes that judge them lie within the walked area: the
// convex hull of the points. The variance is largest at the rim of the map, a radius
// beyond the outermost points, where nobody has walked (often outside the building's
// walls); sending the surveyor there spends points on what is not the floor and lets
// their readings from beyond the walls pull the map inside down.
#include "coverage/MapModel.h"
#include "coverage/MapModelScratch.h"

#include <algorithm>
#include <cmath>

namespace wabrin {
namespace {

struct HullPoint {
    std::int64_t x, y;
};

std::int64_t Cross(const HullPoint& o, const HullPoint& a, const HullPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise (y down: clockwise on the screen), without collinear
// points; fewer than three points when the points enclose no area.
std::vector<HullPoint> ConvexHull(std::vector<HullPoint> points) {
    std::sort(points.begin(), points.end(), [](const HullPoint& a, const HullPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const HullPoint& a, const HullPoint& b) {
                                 return a.x == b.x && a.y == b.y;
                             }),
                 points.end());
    if (points.size() < 3)
        return points;
    std::vector<HullPoint> hull(2 * points.size());
    std::size_t k = 0;
    for (const HullPoint& p : points) { // lower chain
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) { // upper chain
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

bool InHull(const std::vector<HullPoint>& hull, std::int64_t x, std::int64_t y) {
    if (hull.size() < 3)
        return true; // no area walked yet: the radius alone bounds the candidates
    const HullPoint p{x, y};
    for (std::size_t i = 0; i < hull.size(); ++i)
        if (Cross(hull[i], hull[(i + 1) % hull.size()], p) < 0)
            return false;
    return true;
}

} // namespace

std::optional<GridSample> CMapModel::NextPoint() const {
    if (m_nLive == 0 || m_size.columns == 0 || m_size.rows == 0)
        return std::nullopt;
    // Candidates and the nodes that judge them on a lattice a quarter of a radius apart:
    // the variance changes over a fraction of the radius, not from node to node.
    const int step = std::max(1, static_cast<int>(std::lround(m_nRadius / 4.0 / m_size.cell)));
    const int columns = (m_size.columns + step - 1) / step;
    const int rows = (m_size.rows + step - 1) / step;
    Scratch s;
    std::vector<HullPoint> points;
    for (std::size_t id = 0; id < m_samples.size(); ++id)
        if (m_live[id])
            points.push_back({m_samples[id].x, m_samples[id].y});
    const std::vector<HullPoint> walked = ConvexHull(std::move(points));
    // The variance now at each lattice node of the walked area the map covers (-1 elsewhere),
    // and the node's local scale: a variance lowered where the method has missed counts more.
    std::vector<double> now(static_cast<std::size_t>(columns) * rows, -1.0);
    std::vector<double> scale2(now.size(), 1.0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int x = i * step * m_size.cell, y = j * step * m_size.cell;
            if (!InHull(walked, x, y))
                continue;
            Gather(x, y, -1, s.near);
            double variance = 0;
            if (!s.near.empty() &&
                KrigingAt(ActiveField(), ActiveOffsets(), x, y, s.near, s, nullptr, &variance)) {
                now[static_cast<std::size_t>(j) * columns + i] = variance;
                scale2[static_cast<std::size_t>(j) * columns + i] = LocalScale2(s.near);
            }
        }
    const int reach = m_nRadius / (step * m_size.cell) + 1;
    double best = -1;
    GridSample bestAt;
    for (int cj = 0; cj < rows; ++cj)
        for (int ci = 0; ci < columns; ++ci) {
            if (now[static_cast<std::size_t>(cj) * columns + ci] < 0)
                continue; // not walked, or not within the radius of a sample
            const GridSample candidate{ci * step * m_size.cell, cj * step * m_size.cell, 0};
            double gain = 0;
            for (int j = std::max(0, cj - reach); j <= std::min(rows - 1, cj + reach); ++j)
                for (int i = std::max(0, ci - reach); i <= std::min(columns - 1, ci + reach); ++i) {
                    const double before = now[static_cast<std::size_t>(j) * columns + i];
                    const int x = i * step * m_size.cell, y = j * step * m_size.cell;
                    const std::int64_t dx = x - std::int64_t{candidate.x};
                    const std::int64_t dy = y - std::int64_t{candidate.y};
                    if (before < 0 || dx * dx + dy * dy >= m_nRadius2)
                        continue;
                    Gather(x, y, -1, s.near);
                    double after = before;
                    if (KrigingAt(ActiveField(), ActiveOffsets(), x, y, s.near, s, nullptr, &after,
                                  &candidate))
                        gain += scale2[static_cast<std::size_t>(j) * columns + i] *
                                std::max(0.0, before - after);
                }
            if (gain > best) {
                best = gain;
                bestAt = candidate;
            }
        }
    if (best < 0)
        return std::nullopt;
    return bestAt;
}

} // namespace wabrin
