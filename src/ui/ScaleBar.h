// The site view's scale bar: a round length (1, 2 or 5 times a power of ten metres) drawn
// at the current zoom, bottom left over the plan.
#pragma once

#include <QPoint>
#include <optional>

class QPainter;

namespace wabrin {

struct ScaleBarShape {
    double metres = 0; // the length the bar stands for
    int pixels = 0;    // its length on the screen
};

inline constexpr int kScaleBarMaxPixels = 150;

// The longest round length that fits in kScaleBarMaxPixels screen pixels (so at least 60);
// nothing for a scale that is not a positive number.
std::optional<ScaleBarShape> ScaleBarFor(double metresPerScreenPixel);

// The bar with its end ticks and its length, on a white box whose bottom left corner is at.
void DrawScaleBar(QPainter& dc, const ScaleBarShape& shape, QPoint at);

} // namespace wabrin
