#include "coverage/Significance.h"

#include "coverage/MetricError.h"

#include <algorithm>
#include <cmath>

namespace wabrin {
namespace {

// Nodes k with |k cell - c| < radius along an axis of n nodes.
struct Span {
    int begin, end;
};
Span Near(int c, int radius, int cell, int n) {
    const int begin = static_cast<int>(std::floor(double(c - radius) / cell)) + 1;
    const int end = static_cast<int>(std::floor(double(c + radius - 1) / cell)) + 1;
    return {std::clamp(begin, 0, n), std::clamp(end, 0, n)};
}

// NodeStandardErrors of the nodes of window, row by row within it.
std::vector<double> ErrorsIn(const CCoverageGrid& grid, const std::vector<PointSample>& points,
                             const NodeWindow& w) {
    const GridSize& size = grid.Size();
    const int radius = grid.Radius();
    const std::int64_t radius2 = std::int64_t{radius} * radius;
    const int width = std::max(w.columnEnd - w.columnBegin, 0);
    const std::size_t nodes = static_cast<std::size_t>(width) * std::max(w.rowEnd - w.rowBegin, 0);
    // As the grid: samples exactly on a node alone decide it, the others by weight.
    std::vector<double> sumW(nodes), sumW2V(nodes), exactV(nodes);
    std::vector<int> exactCount(nodes);
    for (const PointSample& p : points) {
        if (!p.value)
            continue;
        const Span rows = Near(p.y, radius, size.cell, size.rows);
        if (rows.end <= w.rowBegin || rows.begin >= w.rowEnd)
            continue;
        const double variance = p.standardError * p.standardError;
        const Span columns = Near(p.x, radius, size.cell, size.columns);
        for (int j = std::max(rows.begin, w.rowBegin); j < std::min(rows.end, w.rowEnd); ++j)
            for (int i = std::max(columns.begin, w.columnBegin);
                 i < std::min(columns.end, w.columnEnd); ++i) {
                const std::int64_t dx = std::int64_t{i} * size.cell - p.x;
                const std::int64_t dy = std::int64_t{j} * size.cell - p.y;
                const std::int64_t d2 = dx * dx + dy * dy;
                if (d2 >= radius2)
                    continue;
                const std::size_t k =
                    static_cast<std::size_t>(j - w.rowBegin) * width + (i - w.columnBegin);
                if (d2 == 0) {
                    exactV[k] += variance;
                    ++exactCount[k];
                    continue;
                }
                const double w2 = grid.Weight(d2);
                sumW[k] += w2;
                sumW2V[k] += w2 * w2 * variance;
            }
    }
    std::vector<double> errors(nodes, kNoValue);
    for (std::size_t k = 0; k < nodes; ++k) {
        if (exactCount[k] > 0)
            errors[k] = std::sqrt(exactV[k]) / exactCount[k];
        else if (sumW[k] > 0)
            errors[k] = std::sqrt(sumW2V[k]) / sumW[k];
    }
    return errors;
}

} // namespace

std::vector<double> NodeStandardErrors(const CCoverageGrid& grid,
                                       const std::vector<PointSample>& points) {
    const GridSize& size = grid.Size();
    std::vector<double> errors(static_cast<std::size_t>(size.columns) * size.rows, kNoValue);
    // A band of rows at a time, as the grid is computed: a node's sums live only while its
    // band is, small enough to stay in a core's cache, and every node still adds up its
    // points in their order, so the errors are the same bit for bit.
    const int bandRows = std::clamp(32768 / std::max(size.columns, 1), 1, std::max(size.rows, 1));
    for (int top = 0; top < size.rows; top += bandRows) {
        const int bottom = std::min(size.rows, top + bandRows);
        const std::vector<double> band = ErrorsIn(grid, points, {0, size.columns, top, bottom});
        std::copy(band.begin(), band.end(),
                  errors.begin() + static_cast<std::ptrdiff_t>(top) * size.columns);
    }
    return errors;
}

NodeWindow NodesNear(const CCoverageGrid& grid, int x, int y) {
    const GridSize& size = grid.Size();
    const Span rows = Near(y, grid.Radius(), size.cell, size.rows);
    const Span columns = Near(x, grid.Radius(), size.cell, size.columns);
    return {columns.begin, columns.end, rows.begin, rows.end};
}

std::vector<double> SignificanceMargins(const std::vector<double>& afterErrors,
                                        const std::vector<double>& beforeErrors) {
    std::vector<double> margin(std::min(afterErrors.size(), beforeErrors.size()));
    for (std::size_t k = 0; k < margin.size(); ++k)
        margin[k] = kZ95 * std::hypot(afterErrors[k], beforeErrors[k]);
    return margin;
}

GridComparison CompareGrids(const CCoverageGrid& after, const std::vector<PointSample>& afterPoints,
                            const CCoverageGrid& before,
                            const std::vector<PointSample>& beforePoints, DifferenceUnit unit) {
    GridComparison c;
    c.difference = Difference(after.Values(), before.Values());
    c.beforeErrors = NodeStandardErrors(before, beforePoints);
    c.margin = SignificanceMargins(NodeStandardErrors(after, afterPoints), c.beforeErrors);
    c.summary = Summarise(c.difference, unit, c.margin);
    c.unchanged = UnchangedNodes(c.difference, c.margin);
    return c;
}

void UpdateComparison(GridComparison& c, const CCoverageGrid& after,
                      const std::vector<PointSample>& afterPoints, const CCoverageGrid& before,
                      DifferenceUnit unit, const NodeWindow& window) {
    const std::vector<double> afterErrors = ErrorsIn(after, afterPoints, window);
    const std::vector<double>& a = after.Values();
    const std::vector<double>& b = before.Values();
    const int columns = after.Size().columns;
    std::size_t local = 0;
    for (int j = window.rowBegin; j < window.rowEnd; ++j)
        for (int i = window.columnBegin; i < window.columnEnd; ++i, ++local) {
            const std::size_t k = static_cast<std::size_t>(j) * columns + i;
            if (k >= c.difference.size())
                continue;
            c.difference[k] = a[k] == a[k] && b[k] == b[k] ? a[k] - b[k] : NAN;
            c.margin[k] = kZ95 * std::hypot(afterErrors[local], c.beforeErrors[k]);
            c.unchanged[k] =
                c.difference[k] == c.difference[k] && !Significant(c.difference[k], c.margin[k]);
        }
    c.summary = Summarise(c.difference, unit, c.margin);
}

} // namespace wabrin
