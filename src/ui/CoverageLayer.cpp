#include "ui/CoverageLayer.h"

#include "mapview/MapPicture.h"
#include "session/CoverageModel.h"
#include "ui/Markers.h"

#include <QPainter>

namespace wabrin {
namespace {

// What is left of the opacity where the map is less sure than the panel asks.
constexpr double kFadedOpacity = 0.25;

} // namespace

void CCoverageLayer::Draw(QPainter& dc, const CCoverageModel& model, const PlanWindow& window,
                          QSize client) {
    const std::vector<double>& values = model.Values();
    const CMapModel* pGrid = model.Grid();
    const MapSettings& settings = model.Settings();
    const bool bComparing = !model.ComparedWith().empty();
    if (!pGrid || values.empty() || client.isEmpty() ||
        (!bComparing && pGrid->LiveSampleCount() == 0) || window.right == window.left ||
        window.bottom == window.top)
        return;
    // Client pixel px covers plan x from left + px * step to left + (px + 1) * step; plan
    // pixel k (a marker's position, a node's) is the middle of the plan's pixel k.
    const double stepX = static_cast<double>(window.right - window.left) / client.width();
    const double stepY = static_cast<double>(window.bottom - window.top) / client.height();
    ViewWindow view;
    view.left = window.left + 0.5 * stepX - 0.5;
    view.top = window.top + 0.5 * stepY - 0.5;
    view.planPerPixel = stepX;
    view.planPerPixelY = stepY;
    view.width = client.width();
    view.height = client.height();
    if (!settings.fadeAboveDb || bComparing || pGrid->Uncertainty().size() != values.size()) {
        static const std::vector<std::uint8_t> none;
        PaintMap(dc, values, pGrid->Size(), model.Scale(), view, QPoint(0, 0), m_image,
                 bComparing ? model.Unchanged() : none);
    } else {
        // The nodes the map is sure enough of at the chosen opacity, the others faded to a
        // quarter of it.
        const std::vector<double>& sigma = pGrid->Uncertainty();
        std::vector<double> sure(values), unsure(values.size(), kNoValue);
        for (std::size_t k = 0; k < values.size(); ++k)
            if (sigma[k] > *settings.fadeAboveDb) {
                unsure[k] = values[k];
                sure[k] = kNoValue;
            }
        MapSettings faded = settings;
        faded.opacity *= kFadedOpacity;
        static const std::vector<std::uint8_t> none;
        PaintMap(dc, sure, pGrid->Size(), model.Scale(), view, QPoint(0, 0), m_image, none, false);
        // One outline around both parts: the mapped area.
        QImage fadedImage;
        ColourMap(fadedImage, unsure, pGrid->Size(), MapScale(faded, false, values), view, none,
                  false);
        OutlineMappedArea(fadedImage, values, pGrid->Size(), view);
        dc.drawImage(QPoint(0, 0), fadedImage);
    }
    if (const std::optional<GridSample>& next = model.NextPoint()) {
        const QPointF at((next->x - view.left) / stepX, (next->y - view.top) / stepY);
        dc.save();
        dc.setRenderHint(QPainter::Antialiasing);
        dc.setPen(QPen(QColor(255, 0, 255), 3));
        dc.setBrush(Qt::NoBrush);
        dc.drawEllipse(at, 12, 12);
        dc.drawLine(at + QPointF(-18, 0), at + QPointF(18, 0));
        dc.drawLine(at + QPointF(0, -18), at + QPointF(0, 18));
        dc.restore();
    }
}

} // namespace wabrin
