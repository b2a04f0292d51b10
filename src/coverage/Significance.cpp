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
    // As the grid: samples exactly on a node alone decide it, the others by weight.
    std::vector<double> sumW(nodes), sumW2V(nodes), exactV(nodes);
    std::vector<int> exactCount(nodes);
    for (const PointSample& p : points) {
        if (!p.value)
            continue;
        const double variance = p.standardError * p.standardError;
        const Span rows = Near(p.y, radius, size.cell, size.rows);
        const Span columns = Near(p.x, radius, size.cell, size.columns);
        for (int j = rows.begin; j < rows.end; ++j)
            for (int i = columns.begin; i < columns.end; ++i) {
                const std::int64_t dx = std::int64_t{i} * size.cell - p.x;
                const std::int64_t dy = std::int64_t{j} * size.cell - p.y;
                const std::int64_t d2 = dx * dx + dy * dy;
                if (d2 >= radius2)
                    continue;
                const std::size_t k = static_cast<std::size_t>(j) * size.columns + i;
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
    std::vector<double> errors(nodes, kNoValue);
    for (std::size_t k = 0; k < nodes; ++k) {
        if (exactCount[k] > 0)
            errors[k] = std::sqrt(exactV[k]) / exactCount[k];
        else if (sumW[k] > 0)
            errors[k] = std::sqrt(sumW2V[k]) / sumW[k];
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
