#include "mapview/MapPicture.h"

#include <algorithm>

namespace wabrin {

void ColourMap(QImage& image, const std::vector<double>& values, const GridSize& grid,
               const CColourScale& scale, const ViewWindow& view) {
    const QSize size(std::max(view.width, 0), std::max(view.height, 0));
    if (image.size() != size || image.format() != QImage::Format_ARGB32)
        image = QImage(size, QImage::Format_ARGB32);
    if (size.isEmpty())
        return;
    ColourView(values, grid, scale, view, reinterpret_cast<std::uint32_t*>(image.bits()),
               static_cast<std::size_t>(image.bytesPerLine() / 4));
}

void PaintMap(QPainter& dc, const std::vector<double>& values, const GridSize& grid,
              const CColourScale& scale, const ViewWindow& view, QPoint at, QImage& cache) {
    ColourMap(cache, values, grid, scale, view);
    if (!cache.isNull())
        dc.drawImage(at, cache);
}

QImage RenderFloorMap(const QImage& plan, const std::vector<double>& values, const GridSize& grid,
                      const CColourScale& scale, QSize size) {
    QImage picture = plan.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
    const double planPerPixel = double(plan.width()) / size.width();
    QImage map;
    QPainter dc(&picture);
    PaintMap(dc, values, grid, scale, {0, 0, planPerPixel, size.width(), size.height()},
             QPoint(0, 0), map);
    dc.end();
    return picture.convertToFormat(QImage::Format_RGB32);
}

void PaintPoints(QPainter& dc, const QRect& place, QSize plan,
                 const std::vector<PointSample>& points, qreal dotRadius, qreal penWidth) {
    if (plan.isEmpty())
        return;
    dc.save();
    dc.setPen(QPen(Qt::black, penWidth));
    const double sx = double(place.width()) / plan.width();
    const double sy = double(place.height()) / plan.height();
    for (const PointSample& p : points) {
        const QPointF centre(place.x() + (p.x + 0.5) * sx, place.y() + (p.y + 0.5) * sy);
        dc.setBrush(p.value ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        dc.drawEllipse(centre, dotRadius, dotRadius);
    }
    dc.restore();
}

} // namespace wabrin
