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
#include <optional>
#include <vector>

namespace wabrin {

// The values coloured for view, into image (made view's size, ARGB32): transparent where
// there is no value, so the plan shows there unchanged, and with the mapped area outlined
// (unless bOutline is false). Where a pixel's nearest node is marked in hatched (per node,
// as values; empty: none), grey diagonal lines cross the colour: a comparison's nodes whose
// difference is not significant.
void ColourMap(QImage& image, const std::vector<double>& values, const GridSize& grid,
               const CColourScale& scale, const ViewWindow& view,
               const std::vector<std::uint8_t>& hatched = {}, bool bOutline = true);
// Colours the values for view (which part of the plan each pixel shows) and draws them
// with their top left corner at at. cache keeps the picture's memory between calls.
void PaintMap(QPainter& dc, const std::vector<double>& values, const GridSize& grid,
              const CColourScale& scale, const ViewWindow& view, QPoint at, QImage& cache,
              const std::vector<std::uint8_t>& hatched = {}, bool bOutline = true);

// The edge of the mapped area (the pixels whose nearest node has a value, MapArea's
// covered-area rule) drawn into image (view's size): its pixels within kOutlineWidth of an
// unmapped one on the grid take dashes of kOutlineDark and kOutlineLight, kOutlineDash
// pixels long, which show on a light plan and a dark one (the grid's own edge, the plan's,
// is not outlined). No data is then the plan unchanged, beyond a line.
inline constexpr int kOutlineWidth = 2;
inline constexpr int kOutlineDash = 4;
inline constexpr std::uint32_t kOutlineDark = 0xFF303030;
inline constexpr std::uint32_t kOutlineLight = 0xFFFFFFFF;
void OutlineMappedArea(QImage& image, const std::vector<double>& values, const GridSize& grid,
                       const ViewWindow& view);

// The plan scaled to size with the coverage map over it: the picture of a floor's map,
// coloured straight at that size (the map is never made at the plan's).
QImage RenderFloorMap(const QImage& plan, const std::vector<double>& values, const GridSize& grid,
                      const CColourScale& scale, QSize size,
                      const std::vector<std::uint8_t>& hatched = {});
// The plan scaled to size, as RenderFloorMap scales it: kept, it serves every map of the
// floor at that size without the plan. Made smaller by ShrinkPicture (each pixel the mean
// of the plan's pixels it covers), larger by Qt's smooth scaling.
QImage ScaledPlan(const QImage& plan, QSize size);
// RenderFloorMap over a plan of planSize already scaled (ScaledPlan) to the picture's size:
// the same picture.
QImage RenderFloorMapOver(const QImage& scaledPlan, QSize planSize,
                          const std::vector<double>& values, const GridSize& grid,
                          const CColourScale& scale, const std::vector<std::uint8_t>& hatched = {});

// The map over a picture of the whole plan at the plan's own size (a pixel a plan pixel), in
// place: the same pixels as PaintMap over the view of the whole plan, coloured and drawn a
// band of rows at a time, so that no second picture of the plan's size is made. The
// picture keeps its format (a plan's 24 or 32 bits); pass it unshared (moved in), or
// painting on it copies it first. bandRows: the rows of a band (0: about 8 MB of map).
void PaintMapOnPlan(QImage& picture, const std::vector<double>& values, const GridSize& grid,
                    const CColourScale& scale, const std::vector<std::uint8_t>& hatched = {},
                    int bandRows = 0);

// Puts band's rows back into picture from row top on (band already in picture's format and
// width): how a part of a big picture drawn on a copy of its rows returns to it.
void PutRows(QImage& picture, int top, const QImage& band);

// The hatching's lines: a pixel (x, y) of a hatched node lies on one when (x + y) mod
// kHatchPeriod < kHatchWidth; they take kHatchColour.
inline constexpr int kHatchPeriod = 6;
inline constexpr int kHatchWidth = 2;
inline constexpr std::uint32_t kHatchColour = 0xFF606060;

// The fill of a survey point's marker on a map: the opaque colour of its value on the map's
// scale (as the legend shows it), so that a marker and the map around it agree; 0 (hollow:
// the plan shows through) for a point without a value. The collector's markers and the
// points of the report's and the tool's pictures are filled by this one rule.
inline std::uint32_t PointFillOnMap(const CColourScale& scale, const std::optional<double>& value) {
    return value ? scale.OpaqueColour(*value) : 0u;
}

// The survey points on a plan of that size drawn into place: dots ringed in black, filled
// by PointFillOnMap on scale (white without one), hollow for a point without a value.
// dotRadius and penWidth in device units.
void PaintPoints(QPainter& dc, const QRect& place, QSize plan,
                 const std::vector<PointSample>& points, qreal dotRadius, qreal penWidth,
                 const CColourScale* pScale = nullptr);

} // namespace wabrin
