/*
 * Paints a colour-scale legend inside a box: a title line, a framed bar filled from MakeLegend's
 * pixel strip, tick marks below the bar, labels under the ticks and the unit text to the bar's
 * right. LegendHeight returns the height this layout needs: two text lines plus the gap, bar,
 * ticks and one pixel.
 */
#include "mapview/Legend.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace wabrin {

int LegendHeight(const QFontMetrics& metrics, const LegendStyle& style) {
    return metrics.height() + style.gap + style.barHeight + style.tickLength + 1 + metrics.height();
}

void PaintLegend(QPainter& dc, const QRect& box, const CColourScale& scale,
                 const std::string& title, const std::string& unit, const LegendStyle& style) {
    const QFontMetrics metrics = dc.fontMetrics();
    const QString unitText = QString::fromStdString(unit);
    // The bar gets what remains after the unit text, the gap and two pixels. Under 10 pixels
    // nothing is drawn, and the painter is untouched because save comes later.
    const int barWidth = box.width() - metrics.horizontalAdvance(unitText) - style.gap - 2;
    if (barWidth < 10)
        return;
    dc.save();
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(style.text, style.penWidth));
    const int titleY = box.top() + metrics.ascent();
    dc.drawText(box.left(), titleY, QString::fromStdString(title));
    const QRect bar(box.left(), titleY + metrics.descent() + style.gap, barWidth, style.barHeight);
    // One pixel per bar pixel up to a few hundred: enough for any scale's steps.
    const Legend legend = MakeLegend(scale, std::min(barWidth, 512), 1, unit);
    const QImage strip(reinterpret_cast<const uchar*>(legend.pixels.data()), legend.width,
                       legend.height, legend.width * 4, QImage::Format_ARGB32);
    dc.drawImage(bar, strip);
    dc.drawRect(QRectF(bar).adjusted(0, 0, -1, -1));
    // Maps strip pixels onto the bar's pixels. If a 700-pixel bar gets a 512-wide strip, scaleX is
    // 699/511, about 1.37.
    const double scaleX = double(bar.width() - 1) / std::max(legend.width - 1, 1);
    const int labelTop = bar.bottom() + 1 + style.tickLength + 1;
    // The ends' labels first, then the round values that do not touch a label placed.
    std::vector<std::pair<int, int>> placed; // left and right of each label drawn
    auto place = [&](const LegendTick& tick, bool bForce) {
        const int x = bar.left() + static_cast<int>(std::lround(tick.position * scaleX));
        const QString label = QString::fromStdString(tick.label);
        const int w = metrics.horizontalAdvance(label);
        // Centred on the tick but kept inside the box; a label wider than the box starts at
        // box.left().
        const int left =
            std::clamp(x - w / 2, box.left(), std::max(box.right() + 1 - w, box.left()));
        for (const auto& [l, r] : placed)
            if (!bForce && left < r + style.gap && l < left + w + style.gap)
                return;
        dc.drawText(left, labelTop + metrics.ascent(), label);
        placed.emplace_back(left, left + w);
    };
    // Every tick gets its mark, but only end labels are placed in this pass, so round values later
    // yield to them.
    for (const LegendTick& tick : legend.ticks) {
        const int x = bar.left() + static_cast<int>(std::lround(tick.position * scaleX));
        dc.drawLine(x, bar.bottom() + 1, x, bar.bottom() + style.tickLength);
        if (tick.bEnd)
            place(tick, true);
    }
    for (const LegendTick& tick : legend.ticks)
        if (!tick.bEnd)
            place(tick, false);
    // The unit text sits just right of the bar with its baseline on the bar's bottom row.
    dc.drawText(bar.right() + 1 + style.gap, bar.bottom(), unitText);
    dc.restore();
}

} // namespace wabrin
