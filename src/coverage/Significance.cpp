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

} // namespace

std::vector<double> NodeStandardErrors(const CCoverageGrid& grid,
                                       const std::vector<PointSample>& points) {
    const GridSize& size = grid.Size();
    const int radius = grid.Radius();
    const std::int64_t radius2 = std::int64_t{radius} * radius;
    const std::size_t nodes = static_cast<std::size_t>(size.columns) * size.rows;
    std::vector<double> errors(nodes, kNoValue);
    if (nodes == 0)
        return errors;
    // A band of rows at a time, as the grid is computed: a node's sums live only while its
    // band is, small enough to stay in a core's cache, and every node still adds up its
    // points in their order, so the errors are the same bit for bit.
    const int bandRows = std::clamp(32768 / std::max(size.columns, 1), 1, size.rows);
    const std::size_t bandNodes = static_cast<std::size_t>(bandRows) * size.columns;
    // As the grid: samples exactly on a node alone decide it, the others by weight.
    std::vector<double> sumW(bandNodes), sumW2V(bandNodes), exactV(bandNodes);
    std::vector<int> exactCount(bandNodes);
    for (int top = 0; top < size.rows; top += bandRows) {
        const int bottom = std::min(size.rows, top + bandRows);
        std::fill(sumW.begin(), sumW.end(), 0.0);
        std::fill(sumW2V.begin(), sumW2V.end(), 0.0);
        std::fill(exactV.begin(), exactV.end(), 0.0);
        std::fill(exactCount.begin(), exactCount.end(), 0);
        for (const PointSample& p : points) {
            if (!p.value)
                continue;
            const Span rows = Near(p.y, radius, size.cell, size.rows);
            if (rows.end <= top || rows.begin >= bottom)
                continue;
            const double variance = p.standardError * p.standardError;
            const Span columns = Near(p.x, radius, size.cell, size.columns);
            for (int j = std::max(rows.begin, top); j < std::min(rows.end, bottom); ++j)
                for (int i = columns.begin; i < columns.end; ++i) {
                    const std::int64_t dx = std::int64_t{i} * size.cell - p.x;
                    const std::int64_t dy = std::int64_t{j} * size.cell - p.y;
                    const std::int64_t d2 = dx * dx + dy * dy;
                    if (d2 >= radius2)
                        continue;
                    const std::size_t k = static_cast<std::size_t>(j - top) * size.columns + i;
                    if (d2 == 0) {
                        exactV[k] += variance;
                        ++exactCount[k];
                        continue;
                    }
                    const double w = grid.Weight(d2);
                    sumW[k] += w;
                    sumW2V[k] += w * w * variance;
                }
        }
        double* out = errors.data() + static_cast<std::size_t>(top) * size.columns;
        const std::size_t n = static_cast<std::size_t>(bottom - top) * size.columns;
        for (std::size_t k = 0; k < n; ++k) {
            if (exactCount[k] > 0)
                out[k] = std::sqrt(exactV[k]) / exactCount[k];
            else if (sumW[k] > 0)
                out[k] = std::sqrt(sumW2V[k]) / sumW[k];
        }
    }
    return errors;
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
    c.margin = SignificanceMargins(NodeStandardErrors(after, afterPoints),
                                   NodeStandardErrors(before, beforePoints));
    c.summary = Summarise(c.difference, unit, c.margin);
    c.unchanged = UnchangedNodes(c.difference, c.margin);
    return c;
}

} // namespace wabrin
