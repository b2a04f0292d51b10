// A plan shrunk to a page's size: each pixel the mean of the plan's pixels under it (those
// cut by its edges in part), in the plan's own 24 or 32 bits, the same in any number of
// bands; close to Qt's smooth scaling, without a shift, and thin lines keep their tone.
#include "mapview/ShrinkPicture.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace wabrin {
namespace {

// The mean of the source's channel c (0 red, 1 green, 2 blue) over the area result pixel
// (x, y) covers, worked out in floating point from the overlaps of the two pixel grids.
double AreaMean(const QImage& source, QSize size, int x, int y, int c) {
    const double sx = double(source.width()) / size.width();
    const double sy = double(source.height()) / size.height();
    const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
    double sum = 0;
    for (int j = int(std::floor(y0)); j < y1 && j < source.height(); ++j)
        for (int i = int(std::floor(x0)); i < x1 && i < source.width(); ++i) {
            const double w = (std::min(x1, i + 1.0) - std::max(x0, double(i))) *
                             (std::min(y1, j + 1.0) - std::max(y0, double(j)));
            const QRgb p = source.pixel(i, j);
            sum += w * (c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p));
        }
    return sum / (sx * sy);
}

QImage Noise(int width, int height, QImage::Format format, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
    return image.convertToFormat(format);
}

double Level(QRgb p) {
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
}

// The mean absolute difference of a's and b's channels, b moved by (dx, dy).
double MeanDifference(const QImage& a, const QImage& b, int dx = 0, int dy = 0) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, -dy); y < a.height() && y + dy < b.height(); ++y)
        for (int x = std::max(0, -dx); x < a.width() && x + dx < b.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x + dx, y + dy);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    return sum / n;
}

TEST(ShrinkPicture, EachPixelIsTheMeanOfTheAreaItCovers) {
    struct Case {
        QSize from, to;
    };
    // Whole and fractional ratios, one axis kept, a single pixel, the same size.
    const Case cases[] = {{{40, 30}, {10, 10}}, {{37, 29}, {10, 8}},  {{50, 41}, {13, 41}},
                          {{23, 17}, {1, 1}},   {{19, 13}, {19, 13}}, {{64, 48}, {17, 13}}};
    for (const QImage::Format format :
         {QImage::Format_BGR888, QImage::Format_RGB888, QImage::Format_RGB32})
        for (const Case& c : cases) {
            const QImage source = Noise(c.from.width(), c.from.height(), format, 7);
            ASSERT_TRUE(CanShrink(source, c.to));
            const QImage shrunk = ShrinkPicture(source, c.to);
            ASSERT_EQ(shrunk.size(), c.to);
            for (int y = 0; y < c.to.height(); ++y)
                for (int x = 0; x < c.to.width(); ++x) {
                    const QRgb p = shrunk.pixel(x, y);
                    const int got[3] = {qRed(p), qGreen(p), qBlue(p)};
                    for (int k = 0; k < 3; ++k)
                        ASSERT_NEAR(got[k], AreaMean(source, c.to, x, y, k), 0.5 + 1e-9)
                            << format << " " << c.from.width() << "x" << c.from.height() << " to "
                            << c.to.width() << "x" << c.to.height() << " at " << x << "," << y;
                }
            // Any number of bands of rows, the same pixels.
            for (const int threads : {1, 3})
                EXPECT_EQ(ShrinkPicture(source, c.to, threads), shrunk) << threads;
        }
}

TEST(ShrinkPicture, OnlySmallerOpaquePicturesOfItsFormats) {
    const QImage rgb = Noise(20, 10, QImage::Format_RGB32, 1);
    EXPECT_FALSE(CanShrink(rgb, QSize(21, 5))) << "larger across";
    EXPECT_FALSE(CanShrink(rgb, QSize(10, 11))) << "larger down";
    EXPECT_FALSE(CanShrink(rgb, QSize(0, 5)));
    EXPECT_FALSE(CanShrink(rgb.convertToFormat(QImage::Format_ARGB32), QSize(10, 5)));
    EXPECT_FALSE(CanShrink(rgb.convertToFormat(QImage::Format_Indexed8), QSize(10, 5)));
    EXPECT_TRUE(ShrinkPicture(rgb, QSize(30, 5)).isNull());
}

// A plan-like picture (rooms of walls on a light ground, text-sized marks) shrunk by a
// page's ratio: within a level or two of Qt's smooth scaling, and best matched unmoved.
TEST(ShrinkPicture, IsCloseToQtsSmoothScalingWithoutAShift) {
    QImage plan(1100, 830, QImage::Format_RGB32);
    plan.fill(QColor(0xf4, 0xf4, 0xf4));
    {
        QPainter dc(&plan);
        dc.setPen(QPen(QColor(0x40, 0x40, 0x40), 3));
        for (int x = 0; x < plan.width(); x += 97)
            dc.drawLine(x, 0, x, plan.height());
        for (int y = 0; y < plan.height(); y += 71)
            dc.drawLine(0, y, plan.width(), y);
        dc.setPen(QPen(QColor(0x20, 0x60, 0xa0), 1));
        for (int k = 0; k < 400; ++k)
            dc.drawRect((k * 7919) % 1080, (k * 104729) % 810, 5 + k % 13, 3 + k % 7);
    }
    const QSize page(297, 224);
    for (const QImage::Format format : {QImage::Format_BGR888, QImage::Format_RGB32}) {
        const QImage source = plan.convertToFormat(format);
        const QImage ours = ShrinkPicture(source, page);
        const QImage qts = source.scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double same = MeanDifference(ours, qts);
        EXPECT_LT(same, 1.0) << format;
        for (const auto [dx, dy] :
             {std::pair(1, 0), std::pair(-1, 0), std::pair(0, 1), std::pair(0, -1)})
            EXPECT_LT(same, MeanDifference(ours, qts, dx, dy)) << "moved by " << dx << "," << dy;
    }
}

// Lines a pixel wide, too thin to show at the page's size, leave their share of grey: the
// mean tone stays the plan's, and every pixel is grey (no line is dropped or doubled).
TEST(ShrinkPicture, ThinLinesKeepTheirAverageGrey) {
    for (const int period : {2, 3, 5})
        for (const bool bAcross : {false, true}) {
            QImage lines(1000, 700, QImage::Format_BGR888);
            lines.fill(Qt::white);
            for (int y = 0; y < lines.height(); ++y)
                for (int x = 0; x < lines.width(); ++x)
                    if ((bAcross ? y : x) % period == 0)
                        lines.setPixel(x, y, qRgb(0, 0, 0));
            const double grey = 255.0 * (period - 1) / period;
            const QImage shrunk = ShrinkPicture(lines, QSize(269, 201));
            double sum = 0, lowest = 255, highest = 0;
            for (int y = 0; y < shrunk.height(); ++y)
                for (int x = 0; x < shrunk.width(); ++x) {
                    const double level = Level(shrunk.pixel(x, y));
                    sum += level;
                    lowest = std::min(lowest, level);
                    highest = std::max(highest, level);
                }
            EXPECT_NEAR(sum / (shrunk.width() * shrunk.height()), grey, 1.0) << period << bAcross;
            // A page pixel covers 3.5 to 3.7 plan pixels each way: at most one line more or
            // less than the mean.
            EXPECT_GT(lowest, grey - 255.0 / 3.4) << period;
            EXPECT_LT(highest, grey + 255.0 / 3.4) << period;
        }
}

} // namespace
} // namespace wabrin
