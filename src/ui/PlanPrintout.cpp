/*
 * Lays out and paints one printed page of a plan. Every size is given in points and turned into
 * device pixels for the page's dpi. The plan's place is what remains after the header and footer
 * heights, fitted to the plan's aspect ratio. PaintPlanPage calls PlanPlaceOnPage, so the painted
 * picture and the reported place agree. The plan is rendered through the printout's callback at
 * about kPrintoutPictureDpi, capped in pixels, and scaled onto its place. The legend, the marker
 * key and the scale bar go under it.
 */
#include "ui/PlanPrintout.h"

#include "coverage/Bands.h"
#include "mapview/Legend.h"
#include "mapview/ScaleBar.h"
#include "ui/Markers.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace wabrin {
namespace {

constexpr double kTitlePoints = 14;
constexpr double kTextPoints = 9;
constexpr int kMaxPictureSide = 4000; // pixels: enough for 150 dpi on the largest paper

// Converts points to device pixels at 72 points per inch, rounded and at least 1; 9 points at 600
// dpi give 75.
int Points(double points, int dpi) {
    return std::max(1, static_cast<int>(std::lround(points * dpi / 72.0)));
}

// Sets the size in pixels, so text keeps the same size on paper at any dpi.
QFont FontOf(double points, int dpi, bool bBold = false) {
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(Points(points, dpi));
    font.setBold(bBold);
    return font;
}

// The header's height: the title line and a gap.
int HeaderHeight(int dpi) {
    return QFontMetrics(FontOf(kTitlePoints, dpi, true)).height() + Points(8, dpi);
}

LegendStyle LegendStyleFor(int dpi) {
    LegendStyle style;
    style.barHeight = Points(9, dpi);
    style.tickLength = Points(3, dpi);
    style.gap = Points(4, dpi);
    style.penWidth = std::max(1, Points(0.5, dpi));
    return style;
}

// Allows for the heading line, the row of circles and a 4-point gap.
int MarkerKeyHeight(int dpi) {
    return 2 * QFontMetrics(FontOf(kTextPoints, dpi)).height() + Points(4, dpi);
}

// The legend, the markers' key and the scale bar under the picture.
int FooterHeight(int dpi, const PlanPrintout& printout) {
    const QFontMetrics metrics(FontOf(kTextPoints, dpi));
    // The footer starts with the 10-point gap that PaintPlanPage leaves under the plan.
    int height = Points(10, dpi);
    if (printout.legend)
        height += LegendHeight(metrics, LegendStyleFor(dpi)) + Points(6, dpi);
    if (printout.bMarkerKey)
        height += MarkerKeyHeight(dpi);
    // The footer is never shorter than one text line plus two 8-point gaps and the 10-point gap,
    // so the scale bar keeps room when there is neither legend nor key.
    return std::max(height, metrics.height() + 2 * Points(8, dpi) + Points(10, dpi));
}

// The markers' five bands: a circle of each colour and its span in dBm.
void PaintMarkerKey(QPainter& dc, QPoint at, int width, int dpi) {
    static const char* const kSpans[kCoverageBandCount] = {"below -90", "-90 to -71", "-70 to -51",
                                                           "-50 to -31", "-30 and up"};
    dc.save();
    dc.setFont(FontOf(kTextPoints, dpi));
    const QFontMetrics metrics = dc.fontMetrics();
    dc.setPen(Qt::black);
    dc.drawText(at.x(), at.y() + metrics.ascent(),
                QStringLiteral("Markers: strongest power (dBm)"));
    const int top = at.y() + metrics.height() + Points(2, dpi);
    // Each circle is about 4/5 of a line tall, never under radius 2.
    const int radius = std::max(2, metrics.height() * 2 / 5);
    // The five bands share the width evenly, with a step of at least 1 pixel.
    const int step = std::max(width / kCoverageBandCount, 1);
    for (int band = 0; band < kCoverageBandCount; ++band) {
        const int x = at.x() + band * step;
        dc.setPen(QPen(Qt::black, std::max(1, Points(0.5, dpi))));
        dc.setBrush(BandColour(band));
        // Each circle's left edge is at its band's x and its centre is at half a line's height, so
        // it lines up with the text beside it.
        dc.drawEllipse(QPoint(x + radius, top + metrics.height() / 2), radius, radius);
        dc.drawText(x + 2 * radius + Points(3, dpi), top + metrics.ascent(),
                    QString::fromLatin1(kSpans[band]));
    }
    dc.restore();
}

} // namespace

QPageLayout::Orientation OrientationFor(QSize plan) {
    // A square plan prints in portrait.
    return plan.width() > plan.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QRect PlanPlaceOnPage(const QRect& page, int dpi, const PlanPrintout& printout) {
    // The area is the page between header and footer; a page too short for both gives a
    // non-positive height, which counts as empty.
    const QRect area(page.left(), page.top() + HeaderHeight(dpi), page.width(),
                     page.height() - HeaderHeight(dpi) - FooterHeight(dpi, printout));
    // The result is a zero-size rect at the area's top-left. PaintPlanPage then skips the picture
    // but still starts the footer there.
    if (printout.planSize.isEmpty() || area.isEmpty())
        return QRect(area.topLeft(), QSize(0, 0));
    // For example, a 2000 by 1000 plan in a 3000 by 4000 area becomes 3000 by 1500, centred across
    // and held to the area's top.
    const QSize size = printout.planSize.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(),
                 size.height());
}

void PaintPlanPage(QPainter& dc, const QRect& page, int dpi, const PlanPrintout& printout,
                   const QDateTime& printed) {
    dc.save();
    // The title at the left, the date at the right of the top line.
    dc.setPen(Qt::black);
    dc.setFont(FontOf(kTextPoints, dpi));
    const QString date =
        QStringLiteral("Printed ") + printed.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The date is measured in the text font first, so the title's room can leave it out.
    const int dateWidth = dc.fontMetrics().horizontalAdvance(date);
    const QFontMetrics titleMetrics(FontOf(kTitlePoints, dpi, true));
    // The title and the date share one baseline, set by the title font's ascent.
    const int baseline = page.top() + titleMetrics.ascent();
    // QRect's right edge is inclusive, so right() + 1 makes the date end exactly at the page edge.
    dc.drawText(page.right() + 1 - dateWidth, baseline, date);
    dc.setFont(FontOf(kTitlePoints, dpi, true));
    const QString title =
        titleMetrics.elidedText(QString::fromStdString(printout.title), Qt::ElideMiddle,
                                page.width() - dateWidth - Points(12, dpi));
    dc.drawText(page.left(), baseline, title);

    // The plan, drawn at a resolution of its own and fitted.
    const QRect place = PlanPlaceOnPage(page, dpi, printout);
    if (!place.isEmpty() && printout.render) {
        // A place 4800 dots wide at 600 dpi asks for 4800 * 150 / 600 = 1200 picture pixels.
        QSize pixels(place.width() * kPrintoutPictureDpi / dpi,
                     place.height() * kPrintoutPictureDpi / dpi);
        // Scaling keeps the ratio, so the longer side becomes exactly kMaxPictureSide.
        if (std::max(pixels.width(), pixels.height()) > kMaxPictureSide)
            pixels.scale(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio);
        // The callback is never asked for an empty picture.
        pixels = pixels.expandedTo(QSize(1, 1));
        // Smoothing matters because the picture's pixels are stretched onto many more device dots.
        dc.setRenderHint(QPainter::SmoothPixmapTransform);
        dc.drawImage(place, printout.render(pixels));
        dc.setPen(QPen(Qt::black, std::max(1, Points(0.5, dpi))));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(place);
    }

    // Under it: the legend and the markers' key at the left, the scale bar at the right.
    dc.setFont(FontOf(kTextPoints, dpi));
    // With an empty place, its bottom is one above its top, so the footer still starts just under
    // the header.
    int y = place.bottom() + 1 + Points(10, dpi);
    const int left = page.left();
    // The legend and the key take 3/5 of the page width, but never more than 400 points.
    const int width = std::min(page.width() * 3 / 5, Points(400, dpi));
    if (printout.legend) {
        const LegendStyle style = LegendStyleFor(dpi);
        const int height = LegendHeight(dc.fontMetrics(), style);
        PaintLegend(dc, QRect(left, y, width, height), printout.legend->scale,
                    printout.legend->title, printout.legend->unit, style);
        y += height + Points(6, dpi);
    }
    if (printout.bMarkerKey)
        PaintMarkerKey(dc, QPoint(left, y), width, dpi);
    if (printout.metresPerPixel && place.width() > 0 && printout.planSize.width() > 0) {
        // Gives metres per device dot: 0.05 m per plan pixel on a 2000-pixel plan drawn 4000 dots
        // wide gives 0.025.
        const double metresPerDot =
            *printout.metresPerPixel * printout.planSize.width() / place.width();
        if (const std::optional<ScaleBarShape> bar =
                ScaleBarFor(metresPerDot, std::max(place.width() / 4, 1))) {
            ScaleBarStyle style;
            style.pad = 0;
            style.tick = Points(4, dpi);
            style.thickness = Points(2, dpi);
            style.bBox = false;
            // The bar's top-right corner sits at the page's right edge, on the same line as the
            // top of the legend.
            PaintScaleBar(dc, *bar, QPoint(page.right(), place.bottom() + 1 + Points(10, dpi)),
                          style, Qt::TopRightCorner);
        }
    }
    // Undoes the fonts, pens, brush and render hint set above, for the caller.
    dc.restore();
}

} // namespace wabrin
