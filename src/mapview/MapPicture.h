// The map layer of a picture: the grid's values coloured over a plan, and the survey
// points on it. The collector's site view, the report's pages and wabrin-tool map's PNG
// draw their maps with these.
#pragma once

#include "coverage/ColourScale.h"
#include "coverage/ColourView.h"
#include "coverage/Grid.h"
#include "coverage/SurveyPoints.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <vector>

namespace wabrin {

// The values coloured for view, into image (made view's size, ARGB32): transparent where
// there is no value. Where a pixel's nearest node is marked in hatched (per node, as
// values; empty: none), grey diagonal lines cross the colour: a comparison's nodes whose
// difference is not significant.
void ColourMap(QImage& image, const std::vector<double>& values, const GridSize& grid,
               const CColourScale& scale, const ViewWindow& view,
               const std::vector<std::uint8_t>& hatched = {});
// Colours the values for view (which part of the plan each pixel shows) and draws them
// with their top left corner at at. cache keeps the picture's memory between calls.
void PaintMap(QPainter& dc, const std::vector<double>& values, const GridSize& grid,
              const CColourScale& scale, const ViewWindow& view, QPoint at, QImage& cache,
              const std::vector<std::uint8_t>& hatched = {});

// The plan scaled to size with the coverage map over it: the picture of a floor's map,
// coloured straight at that size (the map is never made at the plan's).
QImage RenderFloorMap(const QImage& plan, const std::vector<double>& values, const GridSize& grid,
                      const CColourScale& scale, QSize size,
                      const std::vector<std::uint8_t>& hatched = {});

// The hatching's lines: a pixel (x, y) of a hatched node lies on one when (x + y) mod
// kHatchPeriod < kHatchWidth; they take kHatchColour.
inline constexpr int kHatchPeriod = 6;
inline constexpr int kHatchWidth = 2;
inline constexpr std::uint32_t kHatchColour = 0xFF606060;

// The survey points on a plan of that size drawn into place: white dots ringed in black,
// hollow for a point without a value. dotRadius and penWidth in device units.
void PaintPoints(QPainter& dc, const QRect& place, QSize plan,
                 const std::vector<PointSample>& points, qreal dotRadius, qreal penWidth);

} // namespace wabrin
