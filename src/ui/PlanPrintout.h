// The printout of a whole plan: a title and the date at the top, the plan with the map
// (when on) and the survey's markers fitted to the page, and under it the map's legend (or
// the markers' key) and the scale bar. Print and Print Preview make it of the site view.
#pragma once

#include "coverage/ColourScale.h"

#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace wabrin {

struct PlanPrintout {
    QSize planSize; // plan pixels
    // The whole plan drawn at a size (plan, map, markers), as the site view draws its part.
    std::function<QImage(QSize)> render;
    std::string title;
    // The map's legend, when the map is on.
    struct MapLegend {
        CColourScale scale;
        std::string title;
        std::string unit;
    };
    std::optional<MapLegend> legend;
    // The markers keep their own band colours: their key is printed.
    bool bMarkerKey = true;
    std::optional<double> metresPerPixel; // the plan's scale, when set
};

// Landscape for a plan wider than it is high, portrait otherwise.
QPageLayout::Orientation OrientationFor(QSize plan);

// How many pixels across the plan is drawn per inch of paper: a marker 20 pixels across is
// then about 3.4 mm, as legible as on the screen.
inline constexpr int kPrintoutPictureDpi = 150;

// Paints the printout on page (the printable area, in device pixels of dpi per inch);
// printed is the date and time it says.
void PaintPlanPage(QPainter& dc, const QRect& page, int dpi, const PlanPrintout& printout,
                   const QDateTime& printed);
// Where the plan's picture lies on that page.
QRect PlanPlaceOnPage(const QRect& page, int dpi, const PlanPrintout& printout);

} // namespace wabrin
