// A map's grid of a survey's samples, and how much of the plan it covers at or above a
// level: the collector's coverage panel and the report give the same figures.
#pragma once

#include "coverage/Grid.h"
#include "coverage/MapModel.h"
#include "coverage/MapSettings.h"
#include "coverage/SurveyPoints.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wabrin {

// The samples with a value, in order.
std::vector<GridSample> GridSamplesOf(const std::vector<PointSample>& points);
// The interpolated grid of the samples with a value, of that size and radius.
CCoverageGrid GridOfSamples(const std::vector<PointSample>& points, const GridSize& size,
                            int radius);
// How the settings interpolate: their method (none: auto) and whether the uncertainty is
// needed.
MapModelOptions ModelOptionsOf(const MapSettings& settings);
// The settings a comparison maps both surveys with: local Shepard (the significance of a
// difference is made of its weights), without uncertainty.
MapSettings ForComparison(MapSettings settings);
// The map of the samples with a value by the settings' method, of that size and radius;
// with the plan's walls for the model method's wall term.
CMapModel MapModelOf(const std::vector<PointSample>& points, const GridSize& size, int radius,
                     const MapSettings& settings, std::shared_ptr<const CWallMap> pWalls = nullptr);
// The values such a map shows: the uncertainty for an uncertainty map, else the metric's.
const std::vector<double>& ShownValues(const CMapModel& model, const MapSettings& settings);
// "method kriging (auto); leave-one-out rmse shepard 4.2 dB, quadratic 4.5 dB, kriging
// 4.0 dB over 48 points": how the map was made and how each method predicted the survey's
// own points (of the metric's unit) when each was left out.
std::string MethodLine(const CMapModel& model, const char* unit = "dB");
// The map of the settings on a plan of width x height, with the plan's walls (MapModelOf).
CMapModel MapGridOnPlan(const std::vector<PointSample>& points, const MapSettings& settings,
                        int width, int height, std::shared_ptr<const CWallMap> pWalls = nullptr);
// Whether the plan's walls can change the values of a map of the settings: the model
// method's, or auto's, which may choose it (the other methods' values are the same without
// them; only the model's leave-one-out score is not).
bool MapReadsWalls(const MapSettings& settings);

// What a map's survey points show on its scale: their own value on a map of the metric; on
// a comparison or an uncertainty map, which their readings do not give, the map's value at
// the node nearest to them (MarkedPoints). The collector's markers and the points of the
// report's and the tool's pictures follow this rule.
inline bool PointsShowOwnValues(const MapSettings& settings, bool bDifference) {
    return !bDifference && !settings.bUncertainty;
}
// The value of the node nearest plan pixel (x, y); nothing off the grid or without a value.
std::optional<double> NodeValueAt(const std::vector<double>& values, const GridSize& grid, int x,
                                  int y);
// The points with the values they show on the map of values (PointsShowOwnValues).
std::vector<PointSample> MarkedPoints(std::vector<PointSample> points,
                                      const std::vector<double>& values, const GridSize& grid,
                                      const MapSettings& settings, bool bDifference);

// The level the collector's panel first counts as covered, in dBm (a common design level
// for voice over Wi-Fi).
inline constexpr double kDefaultCoveredLevelDbm = -67;

// The area a map covers at or above a level, in plan pixels. Each node stands for the
// plan pixels nearer to it than to any other node: the cell the picture takes that node's
// value for (ColourView colours a pixel exactly when its nearest node has a value), clipped
// to the plan. The cells tile the plan, so the mapped area is what the picture colours.
struct CoveredArea {
    double coveredPixels = 0; // where the node's value is at or above the level
    double mappedPixels = 0;  // where the node has a value
    double planPixels = 0;
    // Share of the mapped area, in percent; 0 when nothing is mapped.
    double Percent() const { return mappedPixels > 0 ? 100.0 * coveredPixels / mappedPixels : 0; }
};
// values: grid.columns x grid.rows node values (NaN for none) of a plan of width x height.
CoveredArea CoveredAreaOf(const std::vector<double>& values, const GridSize& grid, double level,
                          int width, int height);
// CoveredAreaOf at each of the levels, in one pass over the values: the same figures.
std::vector<CoveredArea> CoveredAreasOf(const std::vector<double>& values, const GridSize& grid,
                                        std::span<const double> levels, int width, int height);
// v with that many decimals, as the C locale writes it ("-67", "97.3"): the figures of the
// covered area and the report.
std::string Fixed(double v, int decimals);

// With a scale "A m² of the M m² mapped (P %) at or above L dBm; plan B m²"; without one
// "P % of the area mapped at or above L dBm; mapped Q % of the plan (no scale set)". unit
// follows the level ("dBm", "%").
std::string CoveredText(const CoveredArea& area, double level, const std::string& unit,
                        std::optional<double> metresPerPixel);

} // namespace wabrin
