/*
 * Works out and draws the site view's scale bar: ScaleBarFor rounds the length that
 * kScaleBarMaxPixels covers at the current zoom, and DrawScaleBar paints that bar and its label on
 * a white box.
 */
#include "ui/ScaleBar.h"

#include "report/ReportPages.h"

#include <QPainter>
#include <cmath>

namespace wabrin {

std::optional<ScaleBarShape> ScaleBarFor(double metresPerScreenPixel) {
    if (!std::isfinite(metresPerScreenPixel) || metresPerScreenPixel <= 0)
        return std::nullopt;
    // The report's round lengths, so that the view and the page agree.
    const double metres = RoundScaleLength(kScaleBarMaxPixels * metresPerScreenPixel);
    // Example: at 0.1 m per pixel the maximum bar spans 15 m; if that rounds to 10 m, the bar is
    // 100 pixels long.
    const int pixels = static_cast<int>(std::lround(metres / metresPerScreenPixel));
    if (pixels < 1)
        return std::nullopt;
    return ScaleBarShape{metres, pixels};
}

void DrawScaleBar(QPainter& dc, const ScaleBarShape& shape, QPoint at) {
    const QString label = QString::fromStdString(LengthText(shape.metres));
    const QFontMetrics metrics = dc.fontMetrics();
    constexpr int kPad = 4;
    constexpr int kTick = 4;
    const int width = std::max(shape.pixels, metrics.horizontalAdvance(label)) + 2 * kPad;
    const int height = metrics.height() + 2 * kTick + 2 * kPad;
    const QRect box(at.x(), at.y() - height, width, height);
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.fillRect(box, Qt::white);
    dc.setPen(Qt::black);
    // The one-pixel inset keeps the outline inside the filled box.
    dc.drawRect(box.adjusted(0, 0, -1, -1));
    const int left = box.left() + kPad;
    const int right = left + shape.pixels;
    const int barY = box.bottom() - kPad - kTick;
    dc.fillRect(QRect(left, barY - 1, shape.pixels, 3), Qt::black);
    // End ticks at the bar's first and last pixel, each 2*kTick+1 = 9 pixels tall, centred on the
    // 3-pixel bar.
    for (int x : {left, right - 1})
        dc.fillRect(QRect(x, barY - kTick, 1, 2 * kTick + 1), Qt::black);
    dc.drawText(QRect(left, box.top() + kPad, width - 2 * kPad, metrics.height()), Qt::AlignHCenter,
                label);
    dc.restore();
}

} // namespace wabrin
