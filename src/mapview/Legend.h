// The one legend of a map: its title, the colour bar with ticks at round values (at the
// band edges for bands) and their labels, and the unit after the bar. The labels of the
// scale's ends come first; a round value's label that would touch one already drawn is left
// out, so a narrow legend stays readable. The collector's
// panel, the report and wabrin-tool map draw it with their own fonts and sizes.
#pragma once

#include "coverage/ColourScale.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <string>

namespace wabrin {

struct LegendStyle {
    int barHeight = 12;
    int tickLength = 3;
    int gap = 4;        // between the title and the bar, the bar and the unit, two labels
    qreal penWidth = 0; // of the bar's frame and the ticks (0: one device pixel)
    QColor text = Qt::black;
};

// Draws into box (its left, top and width; the height the style and the font give, see
// LegendHeight) with the painter's font.
void PaintLegend(QPainter& dc, const QRect& box, const CColourScale& scale,
                 const std::string& title, const std::string& unit, const LegendStyle& style);
// The height the legend takes with this font and style.
int LegendHeight(const QFontMetrics& metrics, const LegendStyle& style);

} // namespace wabrin
