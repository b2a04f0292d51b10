#include "MapPicture.h"

#include "DrawingApp.h"
#include "ToolCommands.h"

#include "mapview/Legend.h"
#include "mapview/MapPicture.h"
#include "mapview/ScaleBar.h"
#include "platform/ReplaceFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <span>

namespace wabrin::tool {
namespace {

// Qt's PNG writer takes quality q as zlib level (100 - q) * 9 / 91: 80 gives level 1, the
// fastest that still compresses. A plan's large runs of one colour code nearly as small
// at level 1 as at the default 6, and the deflate pass is most of a big map's writing.
constexpr int kFastPngQuality = 80;

// The legend in the bottom-left corner on a white box; the scale bar, when the plan's scale
// is known, in the bottom-right one.
void DrawLegendAndScale(QImage& image, const CColourScale& scale, const std::string& title,
                        const std::string& unit, std::optional<double> metresPerPixel) {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const LegendStyle style;
    const int margin = 8, barWidth = std::clamp(image.width() / 3, 120, 320);
    const int boxW = barWidth + 2 * margin + 30;
    const int boxH = LegendHeight(painter.fontMetrics(), style) + 2 * margin;
    const QRect box(margin, image.height() - boxH - margin, boxW, boxH);
    painter.fillRect(box, QColor(255, 255, 255, 220));
    PaintLegend(painter, box.adjusted(margin, margin, -margin, -margin), scale, title, unit, style);
    if (const std::optional<ScaleBarShape> bar =
            metresPerPixel ? ScaleBarFor(*metresPerPixel) : std::nullopt)
        PaintScaleBar(painter, *bar,
                      QPoint(image.width() - 1 - margin, image.height() - 1 - margin), {},
                      Qt::BottomRightCorner);
}

} // namespace

bool WriteMapPicture(const std::string& strOut, const std::vector<double>& values,
                     const GridSize& size, const CColourScale& scale, const QImage* pPlan,
                     const std::vector<PointSample>& points, const std::string& title,
                     const std::string& unit, std::optional<double> metresPerPixel,
                     const std::vector<std::uint8_t>& hatched) {
    QImage image;
    if (!pPlan) {
        ColourMap(image, values, size, scale,
                  {0, 0, 1, size.columns * size.cell, size.rows * size.cell}, hatched);
    } else {
        const CDrawingApp app;
        // Painted and written as it comes (32-bit pixels, no alpha): a conversion would hold
        // a second picture of the plan's size.
        image = RenderFloorMap(*pPlan, values, size, scale, pPlan->size(), hatched);
        {
            QPainter dc(&image);
            PaintPoints(dc, image.rect(), image.size(), points, 4, 1, &scale);
        }
        DrawLegendAndScale(image, scale, title, unit, metresPerPixel);
    }
    // Encoded in memory, then put in the output's place by the one file replacer.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImageWriter writer(&png, "PNG");
    writer.setQuality(kFastPngQuality);
    if (!writer.write(image)) {
        Fail("cannot write the picture '" + strOut + "'");
        return false;
    }
    const QByteArray& bytes = png.data();
    if (Status written = ReplaceFileWith(
            strOut, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())));
        !written) {
        Fail(written.error());
        return false;
    }
    return true;
}

} // namespace wabrin::tool
