// The map picture's look where there is no data: the plan shows through unchanged, and the
// mapped area (each pixel whose nearest node has a value, as the covered area counts it) is
// outlined where it meets the unmapped part of the grid; and the survey points' fill on a map.
#include "mapview/MapPicture.h"
#include "coverage/MapArea.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

bool IsOutline(QRgb pixel) {
    return pixel == kOutlineDark || pixel == kOutlineLight;
}

TEST(MapPicture, NoDataIsTransparentInsideAnOutlineOfTheMappedArea) {
    // A disc of values in the middle of 20 x 20 nodes of cell 4, the rest without.
    const GridSize grid{20, 20, 4};
    std::vector<double> values(400, NAN);
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i)
            if ((i - 10) * (i - 10) + (j - 9) * (j - 9) <= 30)
                values[j * 20 + i] = -60 + i;
    const CColourScale scale;
    for (const ViewWindow view :
         {ViewWindow{0, 0, 1, 80, 80}, ViewWindow{-0.5, -0.25, 0.5, 160, 160},
          ViewWindow{20, 10, 0.25, 120, 150, 0.3}}) {
        QImage image;
        ColourMap(image, values, grid, scale, view);
        const double stepY = view.planPerPixelY > 0 ? view.planPerPixelY : view.planPerPixel;
        // Whether a view pixel's nearest node lies on the grid, and has a value.
        auto onGrid = [&](int px, int py) {
            const double i = std::floor((view.left + px * view.planPerPixel) / grid.cell + 0.5);
            const double j = std::floor((view.top + py * stepY) / grid.cell + 0.5);
            return i >= 0 && j >= 0 && i < grid.columns && j < grid.rows;
        };
        auto mapped = [&](int px, int py) {
            const int i = static_cast<int>(
                std::floor((view.left + px * view.planPerPixel) / grid.cell + 0.5));
            const int j = static_cast<int>(std::floor((view.top + py * stepY) / grid.cell + 0.5));
            return onGrid(px, py) && !std::isnan(values[j * grid.columns + i]);
        };
        auto unmapped = [&](int px, int py) { return onGrid(px, py) && !mapped(px, py); };
        int nOutline = 0;
        for (int py = 0; py < view.height; ++py)
            for (int px = 0; px < view.width; ++px) {
                const QRgb pixel = image.pixel(px, py);
                if (!mapped(px, py)) {
                    EXPECT_EQ(pixel, 0u) << "no data is transparent at " << px << "," << py;
                    continue;
                }
                bool bNearEdge = false;
                for (int d = 1; d <= kOutlineWidth; ++d)
                    bNearEdge = bNearEdge || unmapped(px - d, py) || unmapped(px + d, py) ||
                                unmapped(px, py - d) || unmapped(px, py + d);
                EXPECT_EQ(IsOutline(pixel), bNearEdge) << px << "," << py;
                nOutline += IsOutline(pixel);
            }
        EXPECT_GT(nOutline, 0);
    }
    // Asked for without it, the picture has no outline.
    QImage plain;
    ColourMap(plain, values, grid, scale, {0, 0, 1, 80, 80}, {}, false);
    for (int py = 0; py < 80; ++py)
        for (int px = 0; px < 80; ++px)
            EXPECT_FALSE(IsOutline(plain.pixel(px, py)));
}

// Painted on the plan itself a band of rows at a time, the picture is the one made whole:
// the hatching's lines, the outline's dashes and the outline across a band's edge run on
// (bands of 7 rows, so that no period of 6 or 8 starts with a band), in the plan's own
// 24 or 32 bits.
TEST(MapPicture, PaintedOnThePlanInBandsItIsThePictureMadeWhole) {
    const GridSize grid{16, 14, 4};
    std::vector<double> values(grid.columns * grid.rows, NAN);
    std::vector<std::uint8_t> hatched(values.size());
    for (int j = 0; j < grid.rows; ++j)
        for (int i = 0; i < grid.columns; ++i)
            if ((i - 7) * (i - 7) + (j - 6) * (j - 6) <= 25) {
                values[j * grid.columns + i] = -80 + 3 * i - j;
                hatched[j * grid.columns + i] = (i + j) % 3 == 0;
            }
    const CColourScale scale;
    for (const QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        QImage plan(61, 53, format);
        for (int y = 0; y < plan.height(); ++y)
            for (int x = 0; x < plan.width(); ++x)
                plan.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
        const QImage whole = RenderFloorMap(plan, values, grid, scale, plan.size(), hatched);
        for (const int bandRows : {7, 0}) {
            QImage painted = plan.copy();
            PaintMapOnPlan(painted, values, grid, scale, hatched, bandRows);
            ASSERT_EQ(painted.format(), format);
            for (int y = 0; y < plan.height(); ++y)
                for (int x = 0; x < plan.width(); ++x)
                    ASSERT_EQ(painted.pixel(x, y), whole.pixel(x, y))
                        << x << "," << y << " in bands of " << bandRows;
        }
    }
}

TEST(MapPicture, PointsTakeTheMapsColourOfTheirValueAndAreHollowWithoutOne) {
    const CColourScale scale;
    EXPECT_EQ(PointFillOnMap(scale, -50.0), scale.OpaqueColour(-50.0));
    EXPECT_EQ(PointFillOnMap(scale, std::nullopt), 0u);

    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QPainter dc(&picture);
    const std::vector<PointSample> points = {{20, 20, -80.0}, {70, 20, std::nullopt}};
    PaintPoints(dc, picture.rect(), QSize(100, 50), points, 6, 1, &scale);
    dc.end();
    EXPECT_EQ(picture.pixel(20, 20), scale.OpaqueColour(-80.0));
    EXPECT_EQ(picture.pixel(70, 20), QColor(10, 200, 30).rgb()) << "hollow: the picture shows";
}

} // namespace
} // namespace wabrin
