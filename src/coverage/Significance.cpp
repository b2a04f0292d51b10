/*
 * Estimates each grid node's standard error from the errors of the samples weighted onto it, and
 * uses those errors to decide whether a before-and-after difference at a node is significant.
 * WindowSums gathers, for a rectangle of nodes, the sums that a node's value and error are built
 * from; ErrorsIn turns those sums into errors, and NodeStandardErrors runs it one band of rows at
 * a time. CompareGrids keeps before's errors so that UpdateComparison can redo only the window
 * NodesNear gives after a sample changes. CompareSamples builds no full grids: it sums both
 * surveys band by band on worker threads and merges the per-band counts.
 */
#include "coverage/Significance.h"

#include "coverage/MetricError.h"
#include "coverage/Threads.h"
#include "platform/LargePages.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace wabrin {
namespace {

// Nodes k with |k cell - c| < radius along an axis of n nodes.
struct Span {
    int begin, end;
};
Span Near(int c, int radius, int cell, int n) {
    // Worked example: with c 25, radius 10 and cell 10, begin is floor(15/10)+1 = 2 and end is
    // floor(34/10)+1 = 4, giving nodes 2 and 3 (at 20 and 30). For integer positions the -1 keeps
    // out a node at exactly the radius.
    const int begin = static_cast<int>(std::floor(double(c - radius) / cell)) + 1;
    const int end = static_cast<int>(std::floor(double(c + radius - 1) / cell)) + 1;
    // A point farther than the radius off the grid clamps to an empty span.
    return {std::clamp(begin, 0, n), std::clamp(end, 0, n)};
}

// The sums of a window's nodes over the points with a value, each point adding to the nodes
// within the radius in the points' order, as a grid sums its samples: samples exactly on a
// node alone decide it, the others by weight. weights: a grid of that radius.
struct WindowSums {
    // These are parallel arrays over the window's nodes, row by row. Nodes without a sample
    // exactly on them use the weighted sums; nodes with one use the plain exact sums.
    std::vector<double> sumW, sumWV, sumW2V, exactSum, exactV;
    std::vector<int> exactCount;

    void Add(const CCoverageGrid& weights, const GridSize& size,
             const std::vector<PointSample>& points, const NodeWindow& w) {
        const int radius = weights.Radius();
        const std::int64_t radius2 = std::int64_t{radius} * radius;
        const int width = std::max(w.columnEnd - w.columnBegin, 0);
        const std::size_t nodes =
            static_cast<std::size_t>(width) * std::max(w.rowEnd - w.rowBegin, 0);
        // assign keeps the capacity: a band's sums are allocated once.
        for (std::vector<double>* sums : {&sumW, &sumWV, &sumW2V, &exactSum, &exactV})
            sums->assign(nodes, 0.0);
        exactCount.assign(nodes, 0);
        for (const PointSample& p : points) {
            if (!p.value)
                continue;
            const Span rows = Near(p.y, radius, size.cell, size.rows);
            // A point whose rows all fall outside the window is dropped before its columns are
            // worked out.
            if (rows.end <= w.rowBegin || rows.begin >= w.rowEnd)
                continue;
            const double value = *p.value;
            const double variance = p.standardError * p.standardError;
            const Span columns = Near(p.x, radius, size.cell, size.columns);
            for (int j = std::max(rows.begin, w.rowBegin); j < std::min(rows.end, w.rowEnd); ++j)
                for (int i = std::max(columns.begin, w.columnBegin);
                     i < std::min(columns.end, w.columnEnd); ++i) {
                    const std::int64_t dx = std::int64_t{i} * size.cell - p.x;
                    const std::int64_t dy = std::int64_t{j} * size.cell - p.y;
                    const std::int64_t d2 = dx * dx + dy * dy;
                    // Only nodes strictly inside the radius count, the same strict bound Near
                    // uses.
                    if (d2 >= radius2)
                        continue;
                    const std::size_t k =
                        static_cast<std::size_t>(j - w.rowBegin) * width + (i - w.columnBegin);
                    // A sample exactly on a node goes only to the exact sums, so the weight at
                    // distance zero is never asked for.
                    if (d2 == 0) {
                        exactSum[k] += value;
                        exactV[k] += variance;
                        ++exactCount[k];
                        continue;
                    }
                    const double w2 = weights.Weight(d2);
                    sumW[k] += w2;
                    sumWV[k] += w2 * value;
                    sumW2V[k] += w2 * w2 * variance;
                }
        }
    }
    // The grid's value of node k.
    double Value(std::size_t k) const {
        // Any exact sample overrides the weighted ones: exact readings of 4 and 6 give 5, whatever
        // other samples are near.
        if (exactCount[k] > 0)
            return exactSum[k] / exactCount[k];
        return sumW[k] > 0 ? sumWV[k] / sumW[k] : kNoValue;
    }
    // Its standard error (NodeStandardErrors).
    double Error(std::size_t k) const {
        // This is the plain mean's error: two exact samples with an SE of 1 each give sqrt(2)/2,
        // about 0.71.
        if (exactCount[k] > 0)
            return std::sqrt(exactV[k]) / exactCount[k];
        return sumW[k] > 0 ? std::sqrt(sumW2V[k]) / sumW[k] : kNoValue;
    }
};

// NodeStandardErrors of the nodes of window, row by row within it.
std::vector<double> ErrorsIn(const CCoverageGrid& grid, const std::vector<PointSample>& points,
                             const NodeWindow& w) {
    WindowSums sums;
    sums.Add(grid, grid.Size(), points, w);
    std::vector<double> errors(sums.sumW.size());
    for (std::size_t k = 0; k < errors.size(); ++k)
        errors[k] = sums.Error(k);
    return errors;
}

// Rows of a band: about 32,000 nodes, whose sums stay in a core's cache.
int BandRows(const GridSize& size) {
    // With 500 columns a band is 65 rows; a grid wider than 32768 columns still gets one row per
    // band.
    return std::clamp(32768 / std::max(size.columns, 1), 1, std::max(size.rows, 1));
}

} // namespace

std::vector<double> NodeStandardErrors(const CCoverageGrid& grid,
                                       const std::vector<PointSample>& points) {
    const GridSize& size = grid.Size();
    std::vector<double> errors(static_cast<std::size_t>(size.columns) * size.rows, kNoValue);
    // A band of rows at a time, as the grid is computed: a node's sums live only while its
    // band is, small enough to stay in a core's cache, and every node still adds up its
    // points in their order, so the errors are the same bit for bit.
    const int bandRows = BandRows(size);
    for (int top = 0; top < size.rows; top += bandRows) {
        const int bottom = std::min(size.rows, top + bandRows);
        // The window spans full rows, so each band's errors start at node top * columns.
        const std::vector<double> band = ErrorsIn(grid, points, {0, size.columns, top, bottom});
        std::copy(band.begin(), band.end(),
                  errors.begin() + static_cast<std::ptrdiff_t>(top) * size.columns);
    }
    return errors;
}

NodeWindow NodesNear(const CCoverageGrid& grid, int x, int y) {
    const GridSize& size = grid.Size();
    // This uses the same Near as WindowSums::Add, so the window holds exactly the nodes a sample
    // at (x, y) adds to.
    const Span rows = Near(y, grid.Radius(), size.cell, size.rows);
    const Span columns = Near(x, grid.Radius(), size.cell, size.columns);
    return {columns.begin, columns.end, rows.begin, rows.end};
}

std::vector<double> SignificanceMargins(const std::vector<double>& afterErrors,
                                        const std::vector<double>& beforeErrors) {
    // When the vectors differ in length, margins are made only for the shorter one's nodes.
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
    // Before's errors are kept in c, so UpdateComparison recomputes only after's errors, and only
    // inside its window.
    c.beforeErrors = NodeStandardErrors(before, beforePoints);
    c.margin = SignificanceMargins(NodeStandardErrors(after, afterPoints), c.beforeErrors);
    c.summary = Summarise(c.difference, unit, c.margin);
    c.unchanged = UnchangedNodes(c.difference, c.margin);
    return c;
}

void UpdateComparison(GridComparison& c, const CCoverageGrid& after,
                      const std::vector<PointSample>& afterPoints, const CCoverageGrid& before,
                      DifferenceUnit unit, const NodeWindow& window) {
    // ErrorsIn lays the window out row by row; local follows that layout in step with j and i.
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
            // x == x is false only for NaN, so a node missing a value on either side gets a NaN
            // difference.
            c.difference[k] = a[k] == a[k] && b[k] == b[k] ? a[k] - b[k] : NAN;
            c.margin[k] = kZ95 * std::hypot(afterErrors[local], c.beforeErrors[k]);
            // A NaN difference is never marked unchanged.
            c.unchanged[k] =
                c.difference[k] == c.difference[k] && !Significant(c.difference[k], c.margin[k]);
        }
    // The summary is rebuilt over every node, not only the window, so it equals a fresh
    // CompareGrids.
    c.summary = Summarise(c.difference, unit, c.margin);
}

GridComparison CompareSamples(const std::vector<PointSample>& afterPoints,
                              const std::vector<PointSample>& beforePoints, const GridSize& size,
                              int radius, DifferenceUnit unit) {
    GridComparison c;
    const std::size_t nodes = static_cast<std::size_t>(size.columns) * size.rows;
    c.difference = LargeVector<double>(nodes, kNoValue);
    c.unchanged.assign(nodes, 0);
    const CCoverageGrid weights({0, 0, size.cell}, radius); // no nodes: its weights alone
    const int bandRows = BandRows(size);
    // This is ceiling division: 130 rows in bands of 65 make 2 bands, and 131 rows make 3.
    const int bands = size.rows > 0 ? (size.rows + bandRows - 1) / bandRows : 0;
    std::vector<ComparisonCounts> counts(static_cast<std::size_t>(bands));
    std::atomic<int> next{0};
    const auto work = [&] {
        WindowSums after, before;
        // Each thread takes the next band number from the shared counter until none are left, and
        // reuses its own after and before sums from band to band. A band writes only its own rows
        // of difference and unchanged and its own counts entry, so no two threads write the same
        // element.
        for (int b = next++; b < bands; b = next++) {
            const NodeWindow window{0, size.columns, b * bandRows,
                                    std::min(size.rows, (b + 1) * bandRows)};
            after.Add(weights, size, afterPoints, window);
            before.Add(weights, size, beforePoints, window);
            const std::size_t first = static_cast<std::size_t>(window.rowBegin) * size.columns;
            ComparisonCounts& tally = counts[static_cast<std::size_t>(b)];
            for (std::size_t k = 0; k < after.sumW.size(); ++k) {
                const double a = after.Value(k), v = before.Value(k);
                // Nodes where either survey has no value keep their initial contents and are not
                // tallied.
                if (a != a || v != v)
                    continue;
                const double d = a - v;
                const double margin = kZ95 * std::hypot(after.Error(k), before.Error(k));
                c.difference[first + k] = d;
                c.unchanged[first + k] = !Significant(d, margin);
                tally.Add(d, margin, unit);
            }
        }
    };
    RunOnThreads(ThreadsFor(bands), [&](int) { work(); });

    ComparisonCounts all;
    // Adding the per-band counts in band order makes the total independent of which thread handled
    // which band.
    for (const ComparisonCounts& band : counts)
        all += band;
    // The median, nearest rank, of the nodes where both have a value (as Summarise).
    std::vector<double, LargePageAllocator<double>> both;
    both.reserve(all.nodes);
    for (const double d : c.difference)
        if (d == d)
            both.push_back(d);
    double median = 0;
    if (!both.empty()) {
        // This is nearest rank: 5 values pick index 2, the third, and 4 values pick index 1, the
        // lower middle.
        auto at = both.begin() + static_cast<std::ptrdiff_t>((both.size() + 1) / 2 - 1);
        std::nth_element(both.begin(), at, both.end());
        median = *at;
    }
    c.summary = all.Summary(unit, median);
    return c;
}

} // namespace wabrin
