#include "MapPicture.h"

#include "DrawingApp.h"
#include "ToolCommands.h"

#include "coverage/ColourView.h"
#include "platform/ReplaceFile.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace wabrin::tool {
namespace {

// The legend in the bottom-left corner: a white box, the bar, ticks, labels and unit.
void DrawLegend(QImage& image, const CColourScale& scale, const std::string& title,
                const std::string& unit) {
    const int barWidth = std::clamp(image.width() / 3, 120, 320);
    const Legend legend = MakeLegend(scale, barWidth, 12, unit);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const int margin = 8, boxW = barWidth + 2 * margin + 30, boxH = 56;
    const QRect box(margin, image.height() - boxH - margin, boxW, boxH);
    painter.fillRect(box, QColor(255, 255, 255, 220));
    painter.setPen(Qt::black);
    painter.drawText(box.left() + margin, box.top() + 14, QString::fromStdString(title));
    const QImage bar(reinterpret_cast<const uchar*>(legend.pixels.data()), legend.width,
                     legend.height, legend.width * 4, QImage::Format_ARGB32);
    const int barX = box.left() + margin, barY = box.top() + 20;
    painter.drawImage(barX, barY, bar);
    painter.drawRect(barX, barY, legend.width - 1, legend.height - 1);
    for (const LegendTick& tick : legend.ticks) {
        const int x = barX + tick.position;
        painter.drawLine(x, barY + legend.height, x, barY + legend.height + 3);
        const QString label = QString::fromStdString(tick.label);
        const int w = painter.fontMetrics().horizontalAdvance(label);
        painter.drawText(x - w / 2, barY + legend.height + 15, label);
    }
    painter.drawText(barX + legend.width + 6, barY + legend.height,
                     QString::fromStdString(legend.unit));
}

} // namespace

bool WriteMapPicture(const std::string& strOut, const std::vector<double>& values,
                     const GridSize& size, const CColourScale& scale, const QImage* pPlan,
                     const std::string& title, const std::string& unit) {
    const int w = pPlan ? pPlan->width() : size.columns * size.cell;
    const int h = pPlan ? pPlan->height() : size.rows * size.cell;
    QImage map(w, h, QImage::Format_ARGB32);
    ColourView(values, size, scale, {0, 0, 1, w, h}, reinterpret_cast<std::uint32_t*>(map.bits()),
               static_cast<std::size_t>(map.bytesPerLine() / 4));
    QImage image = map;
    if (pPlan) {
        const CDrawingApp app;
        image = pPlan->convertToFormat(QImage::Format_ARGB32);
        QPainter(&image).drawImage(0, 0, map);
        DrawLegend(image, scale, title, unit);
    }
    // Encoded in memory, then put in the output's place by the one file replacer.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG")) {
        std::fprintf(stderr, "wabrin-tool: cannot write the picture '%s'\n", strOut.c_str());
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
