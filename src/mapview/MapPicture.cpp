#include "mapview/MapPicture.h"

#include "mapview/ShrinkPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wabrin {

namespace {

// The node nearest to each pixel along an axis, -1 off the grid: the node whose value a
// pixel without four neighbours takes (as ColourView finds it).
std::vector<int> NearestNodes(double origin, double step, int pixels, int cell, int nodes) {
    std::vector<int> nearest(static_cast<std::size_t>(std::max(pixels, 0)));
    for (int p = 0; p < pixels; ++p) {
        const double r = std::floor((origin + p * step) / cell + 0.5);
        nearest[p] = r >= 0 && r < nodes ? static_cast<int>(r) : -1;
    }
    return nearest;
}

// firstRow: the picture's row that the view's top row is (a band's of a larger picture),
// so that the hatching's lines and the outline's dashes run on across bands.
void Hatch(QImage& image, const std::vector<std::uint8_t>& hatched, const GridSize& grid,
           const ViewWindow& view, int firstRow) {
    const std::vector<int> xs =
        NearestNodes(view.left, view.planPerPixel, view.width, grid.cell, grid.columns);
    const std::vector<int> ys =
        NearestNodes(view.top, view.planPerPixelY > 0 ? view.planPerPixelY : view.planPerPixel,
                     view.height, grid.cell, grid.rows);
    for (int py = 0; py < view.height; ++py) {
        if (ys[py] < 0)
            continue;
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(py));
        const std::uint8_t* row = hatched.data() + static_cast<std::size_t>(ys[py]) * grid.columns;
        for (int px = 0; px < view.width; ++px)
            if ((px + py + firstRow) % kHatchPeriod < kHatchWidth && xs[px] >= 0 && row[xs[px]] &&
                (line[px] >> 24) != 0)
                line[px] = kHatchColour;
    }
}

void Outline(QImage& image, const std::vector<double>& values, const GridSize& grid,
             const ViewWindow& view, int firstRow) {
    if (values.size() != static_cast<std::size_t>(grid.columns) * grid.rows || view.width <= 0 ||
        view.height <= 0 || image.size() != QSize(view.width, view.height))
        return;
    // Whether each pixel of the view, and of a band kOutlineWidth wide around it, is mapped
    // (its nearest node has a value, as ColourView colours it), unmapped, or off the grid:
    // the grid's edge (the plan's) is no edge of the mapped area.
    constexpr std::uint8_t kUnmapped = 0, kMapped = 1, kOffGrid = 2;
    constexpr int w = kOutlineWidth;
    const double stepY = view.planPerPixelY > 0 ? view.planPerPixelY : view.planPerPixel;
    const std::vector<int> xs = NearestNodes(view.left - w * view.planPerPixel, view.planPerPixel,
                                             view.width + 2 * w, grid.cell, grid.columns);
    const std::vector<int> ys =
        NearestNodes(view.top - w * stepY, stepY, view.height + 2 * w, grid.cell, grid.rows);
    const int maskWidth = view.width + 2 * w;
    std::vector<std::uint8_t> mapped(static_cast<std::size_t>(maskWidth) * ys.size(), kOffGrid);
    for (std::size_t j = 0; j < ys.size(); ++j) {
        if (ys[j] < 0)
            continue;
        const double* row = values.data() + static_cast<std::size_t>(ys[j]) * grid.columns;
        for (int i = 0; i < maskWidth; ++i)
            if (xs[i] >= 0)
                mapped[j * maskWidth + i] = row[xs[i]] == row[xs[i]] ? kMapped : kUnmapped;
    }
    auto unmapped = [&](int px, int py) {
        return mapped[(py + w) * std::size_t(maskWidth) + px + w] == kUnmapped;
    };
    for (int py = 0; py < view.height; ++py) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(py));
        for (int px = 0; px < view.width; ++px) {
            if (mapped[(py + w) * std::size_t(maskWidth) + px + w] != kMapped)
                continue;
            bool bEdge = false;
            for (int d = 1; d <= w && !bEdge; ++d)
                bEdge = unmapped(px - d, py) || unmapped(px + d, py) || unmapped(px, py - d) ||
                        unmapped(px, py + d);
            if (bEdge)
                line[px] = ((px + py + firstRow) / kOutlineDash) % 2 ? kOutlineLight : kOutlineDark;
        }
    }
}

void Colour(QImage& image, const std::vector<double>& values, const GridSize& grid,
            const CColourScale& scale, const ViewWindow& view,
            const std::vector<std::uint8_t>& hatched, bool bOutline, int firstRow) {
    const QSize size(std::max(view.width, 0), std::max(view.height, 0));
    if (image.size() != size || image.format() != QImage::Format_ARGB32)
        image = QImage(size, QImage::Format_ARGB32);
    if (size.isEmpty())
        return;
    ColourView(values, grid, scale, view, reinterpret_cast<std::uint32_t*>(image.bits()),
               static_cast<std::size_t>(image.bytesPerLine() / 4));
    if (hatched.size() == values.size() && !hatched.empty())
        Hatch(image, hatched, grid, view, firstRow);
    if (bOutline)
        Outline(image, values, grid, view, firstRow);
}

// The rows of a band of picture, read-only over the picture's own bytes (no copy).
QImage BandOf(const QImage& picture, int top, int rows) {
    return QImage(picture.constScanLine(top), picture.width(), rows, picture.bytesPerLine(),
                  picture.format());
}

} // namespace

void OutlineMappedArea(QImage& image, const std::vector<double>& values, const GridSize& grid,
                       const ViewWindow& view) {
    Outline(image, values, grid, view, 0);
}

void ColourMap(QImage& image, const std::vector<double>& values, const GridSize& grid,
               const CColourScale& scale, const ViewWindow& view,
               const std::vector<std::uint8_t>& hatched, bool bOutline) {
    Colour(image, values, grid, scale, view, hatched, bOutline, 0);
}

void PaintMapOnPlan(QImage& picture, const std::vector<double>& values, const GridSize& grid,
                    const CColourScale& scale, const std::vector<std::uint8_t>& hatched,
                    int bandRows) {
    if (picture.isNull())
        return;
    // About 8 MB of map a band: the band's pictures stay small beside the plan.
    const int width = picture.width();
    const int rows =
        bandRows > 0
            ? bandRows
            : std::max(1, static_cast<int>((std::size_t{8} << 20) / (std::size_t(width) * 4)));
    QImage map;
    for (int top = 0; top < picture.height(); top += rows) {
        const int n = std::min(rows, picture.height() - top);
        // The band drawn on as the whole picture was: in 32 bits with alpha (opaque), the
        // map over it, then put back in the picture's own format (exactly, being opaque).
        QImage band = BandOf(picture, top, n).convertToFormat(QImage::Format_ARGB32);
        Colour(map, values, grid, scale, {0, double(top), 1, width, n}, hatched, true, top);
        QPainter(&band).drawImage(QPoint(0, 0), map);
        if (picture.format() != QImage::Format_ARGB32)
            band = band.convertToFormat(picture.format());
        PutRows(picture, top, band);
    }
}

void PutRows(QImage& picture, int top, const QImage& band) {
    const std::size_t bytes = std::min<std::size_t>(band.bytesPerLine(), picture.bytesPerLine());
    for (int y = 0; y < band.height() && top + y < picture.height(); ++y)
        std::memcpy(picture.scanLine(top + y), band.constScanLine(y), bytes);
}

void PaintMap(QPainter& dc, const std::vector<double>& values, const GridSize& grid,
              const CColourScale& scale, const ViewWindow& view, QPoint at, QImage& cache,
              const std::vector<std::uint8_t>& hatched, bool bOutline) {
    ColourMap(cache, values, grid, scale, view, hatched, bOutline);
    if (!cache.isNull())
        dc.drawImage(at, cache);
}

QImage ScaledPlan(const QImage& plan, QSize size) {
    // Smaller: averaged on the plan's own rows. Larger (a small plan on a page): Qt's
    // smooth scaling, which interpolates.
    if (CanShrink(plan, size))
        return ShrinkPicture(plan, size);
    return plan.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage RenderFloorMapOver(const QImage& scaledPlan, QSize planSize,
                          const std::vector<double>& values, const GridSize& grid,
                          const CColourScale& scale, const std::vector<std::uint8_t>& hatched) {
    QImage picture = scaledPlan.convertToFormat(QImage::Format_ARGB32);
    const QSize size = picture.size();
    const double planPerPixel = double(planSize.width()) / size.width();
    QImage map;
    QPainter dc(&picture);
    PaintMap(dc, values, grid, scale, {0, 0, planPerPixel, size.width(), size.height()},
             QPoint(0, 0), map, hatched);
    dc.end();
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage RenderFloorMap(const QImage& plan, const std::vector<double>& values, const GridSize& grid,
                      const CColourScale& scale, QSize size,
                      const std::vector<std::uint8_t>& hatched) {
    return RenderFloorMapOver(ScaledPlan(plan, size), plan.size(), values, grid, scale, hatched);
}

void PaintPoints(QPainter& dc, const QRect& place, QSize plan,
                 const std::vector<PointSample>& points, qreal dotRadius, qreal penWidth,
                 const CColourScale* pScale) {
    if (plan.isEmpty())
        return;
    dc.save();
    dc.setPen(QPen(Qt::black, penWidth));
    const double sx = double(place.width()) / plan.width();
    const double sy = double(place.height()) / plan.height();
    for (const PointSample& p : points) {
        const QPointF centre(place.x() + (p.x + 0.5) * sx, place.y() + (p.y + 0.5) * sy);
        const std::uint32_t fill = pScale    ? PointFillOnMap(*pScale, p.value)
                                   : p.value ? 0xffffffffu
                                             : 0u;
        dc.setBrush(fill ? QBrush(QColor::fromRgba(fill)) : QBrush(Qt::NoBrush));
        dc.drawEllipse(centre, dotRadius, dotRadius);
    }
    dc.restore();
}

} // namespace wabrin
