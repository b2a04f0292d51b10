// Whether a comparison's difference at a node is more than the spread of the readings: each
// node's standard error from those of the positions the map weighs there, and the least
// difference that is significant at 95 %.
#pragma once

#include "coverage/Compare.h"
#include "coverage/Grid.h"
#include "coverage/SurveyPoints.h"

#include <cstdint>
#include <vector>

namespace wabrin {

// Per node of grid, made from the points with a value, the standard error of its value:
// the weighted combination of its positions' errors, sqrt(sum w_i^2 SE_i^2) / sum w_i
// with the grid's own weights (the plain mean's sqrt(sum SE_i^2) / m on a node with m
// positions on it). NaN where the node has no value or a position's error is not known.
std::vector<double> NodeStandardErrors(const CCoverageGrid& grid,
                                       const std::vector<PointSample>& points);

// A rectangle of a grid's nodes: columns [columnBegin, columnEnd), rows [rowBegin, rowEnd).
struct NodeWindow {
    int columnBegin = 0, columnEnd = 0, rowBegin = 0, rowEnd = 0;
};
// The nodes within the grid's radius of plan point (x, y): all that adding or removing a
// sample there changes.
NodeWindow NodesNear(const CCoverageGrid& grid, int x, int y);

// Per node, the least |after - before| significant at 95 %: z sqrt(SEa^2 + SEb^2). Infinite
// where either error is (no change can show there), NaN where either is not known.
std::vector<double> SignificanceMargins(const std::vector<double>& afterErrors,
                                        const std::vector<double>& beforeErrors);

// after minus before on after's grid, how far it must go to be significant, its summary and
// the nodes to draw as unchanged.
struct GridComparison {
    std::vector<double> difference;
    std::vector<double> margin;
    std::vector<double> beforeErrors; // before's NodeStandardErrors, kept for updates
    ComparisonSummary summary;
    std::vector<std::uint8_t> unchanged; // UnchangedNodes
};
GridComparison CompareGrids(const CCoverageGrid& after, const std::vector<PointSample>& afterPoints,
                            const CCoverageGrid& before,
                            const std::vector<PointSample>& beforePoints, DifferenceUnit unit);
// CompareGrids of the two surveys' local Shepard grids of that size and radius (GridOfSamples
// of each), made a band of rows at a time on every core without either grid or either's
// errors at full size: the same difference, summary and unchanged nodes, bit for bit, with
// margin and beforeErrors left empty (a comparison drawn once, never updated).
GridComparison CompareSamples(const std::vector<PointSample>& afterPoints,
                              const std::vector<PointSample>& beforePoints, const GridSize& size,
                              int radius, DifferenceUnit unit);
// Brings c, made by CompareGrids, up to date after samples of after changed within window
// (after and afterPoints as they are now; before unchanged): the nodes of the window are
// compared again and the summary made again, equal to CompareGrids over the whole grid.
void UpdateComparison(GridComparison& c, const CCoverageGrid& after,
                      const std::vector<PointSample>& afterPoints, const CCoverageGrid& before,
                      DifferenceUnit unit, const NodeWindow& window);

} // namespace wabrin
