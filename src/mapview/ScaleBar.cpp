/*
 * Fits a round length to the map's scale, measures the box it needs with a font and style, and
 * draws the bar, its end ticks and its label in that box at a chosen corner. ScaleBarFor gives the
 * shape. PaintScaleBar sizes its box by ScaleBarSize with the painter's own font, so the box drawn
 * matches the size measured beforehand.
 */
#include "mapview/ScaleBar.h"

#include "coverage/ScaleLength.h"

#include <algorithm>
#include <cmath>

namespace wabrin {

std::optional<ScaleBarShape> ScaleBarFor(double metresPerDevicePixel, int maxPixels) {
    if (!std::isfinite(metresPerDevicePixel) || metresPerDevicePixel <= 0)
        return std::nullopt;
    const double metres = RoundScaleLength(maxPixels * metresPerDevicePixel);
    // The pixels are recomputed from the rounded length. For example, at 0.02 m a pixel and 150
    // pixels, a rounded 2 m gives a 100-pixel bar.
    const int pixels = static_cast<int>(std::lround(metres / metresPerDevicePixel));
    // A very small maxPixels can round the bar down to no pixels.
    if (pixels < 1)
        return std::nullopt;
    return ScaleBarShape{metres, pixels};
}

QSize ScaleBarSize(const QFontMetrics& metrics, const ScaleBarShape& shape,
                   const ScaleBarStyle& style) {
    const QString label = QString::fromStdString(LengthText(shape.metres));
    // As wide as the bar or its label, whichever is wider.
    return QSize(std::max(shape.pixels, metrics.horizontalAdvance(label)) + 2 * style.pad,
                 metrics.height() + 2 * style.tick + 2 * style.pad);
}

void PaintScaleBar(QPainter& dc, const ScaleBarShape& shape, QPoint at, const ScaleBarStyle& style,
                   Qt::Corner corner) {
    const QString label = QString::fromStdString(LengthText(shape.metres));
    const QFontMetrics metrics = dc.fontMetrics();
    const QSize size = ScaleBarSize(metrics, shape, style);
    const int width = size.width();
    const int height = size.height();
    const bool bRight = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bTop = corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner;
    // The +1 makes at the box's last pixel, not one past it.
    const QRect box(bRight ? at.x() - width + 1 : at.x(), bTop ? at.y() : at.y() - height + 1,
                    width, height);
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    if (style.bBox) {
        dc.fillRect(box, Qt::white);
        dc.setPen(QPen(Qt::black, 0));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const int left = bRight ? box.right() + 1 - style.pad - shape.pixels : box.left() + style.pad;
    const int right = left + shape.pixels;
    // The bar lies a tick's reach above the bottom padding, so the lower halves of the ticks stay
    // inside the box.
    const int barY = box.bottom() - style.pad - style.tick;
    const int half = style.thickness / 2;
    dc.fillRect(QRect(left, barY - half, shape.pixels, style.thickness), Qt::black);
    const int tickWidth = std::max(1, style.thickness / 3);
    // The right tick ends on the bar's last pixel.
    for (int x : {left, right - tickWidth})
        dc.fillRect(QRect(x, barY - style.tick, tickWidth, 2 * style.tick + 1), Qt::black);
    dc.setPen(QPen(Qt::black, 0));
    dc.drawText(QRect(box.left() + style.pad, box.top() + style.pad, width - 2 * style.pad,
                      metrics.height()),
                Qt::AlignHCenter, label);
    dc.restore();
}

} // namespace wabrin
