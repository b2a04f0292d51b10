// The scale bar of a map: a round length (1, 2 or 5 times a power of ten metres) with end
// ticks and its length written above, on a white box where it lies over a plan. The site
// view, the report and wabrin-tool map draw it.
#pragma once

#include <QPainter>
#include <QPoint>
#include <optional>

namespace wabrin {

struct ScaleBarShape {
    double metres = 0; // the length the bar stands for
    int pixels = 0;    // its length on the device
};

inline constexpr int kScaleBarMaxPixels = 150;

// The longest round length that fits in maxPixels device pixels (so at least 40 % of
// them); nothing for a scale that is not a positive number.
std::optional<ScaleBarShape> ScaleBarFor(double metresPerDevicePixel,
                                         int maxPixels = kScaleBarMaxPixels);

struct ScaleBarStyle {
    int pad = 4;       // inside the box
    int tick = 4;      // the end ticks reach this far either side of the bar
    int thickness = 3; // of the bar
    bool bBox = true;  // a white box with a frame behind it
};

// The size of the bar's box with this font and style.
QSize ScaleBarSize(const QFontMetrics& metrics, const ScaleBarShape& shape,
                   const ScaleBarStyle& style = {});

// Draws the bar with the painter's font, the box's corner of that kind at at (the bar lies
// along the box's left side, or its right one for a right corner).
void PaintScaleBar(QPainter& dc, const ScaleBarShape& shape, QPoint at,
                   const ScaleBarStyle& style = {}, Qt::Corner corner = Qt::BottomLeftCorner);

} // namespace wabrin
