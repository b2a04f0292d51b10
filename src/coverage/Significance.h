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

// Per node, the least |after - before| significant at 95 %: z sqrt(SEa^2 + SEb^2). Infinite
// where either error is (no change can show there), NaN where either is not known.
std::vector<double> SignificanceMargins(const std::vector<double>& afterErrors,
                                        const std::vector<double>& beforeErrors);

// after minus before on after's grid, how far it must go to be significant, its summary and
// the nodes to draw as unchanged.
struct GridComparison {
    std::vector<double> difference;
    std::vector<double> margin;
    ComparisonSummary summary;
    std::vector<std::uint8_t> unchanged; // UnchangedNodes
};
GridComparison CompareGrids(const CCoverageGrid& after, const std::vector<PointSample>& afterPoints,
                            const CCoverageGrid& before,
                            const std::vector<PointSample>& beforePoints, DifferenceUnit unit);

} // namespace wabrin
