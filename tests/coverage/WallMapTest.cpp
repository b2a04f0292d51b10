// The walls of a plan picture made a band of rows at a time and kept a bit a pixel are the
// walls of the whole picture opened at once and kept a byte a pixel: the same pixels, so the
// same crossings.
#include "coverage/WallMap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace wabrin {
namespace {

// The straightforward way, on the whole picture: dark pixels, per row then per column an
// erosion and a dilation by a square of `thinnest` pixels (windows cut at the edges), then
// widened a pixel each way.
std::vector<std::uint8_t> Morph(const std::vector<std::uint8_t>& in, int width, int height,
                                int radius, bool bErode) {
    std::vector<std::uint8_t> rows(in.size()), out(in.size());
    const auto pass = [&](const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst,
                          bool bRows) {
        const int lines = bRows ? height : width, length = bRows ? width : height;
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < length; ++i) {
                int count = 0, window = 0;
                for (int j = std::max(0, i - radius); j <= std::min(length - 1, i + radius); ++j) {
                    const std::size_t at = bRows ? static_cast<std::size_t>(l) * width + j
                                                 : static_cast<std::size_t>(j) * width + l;
                    count += src[at] != 0;
                    ++window;
                }
                const std::size_t at = bRows ? static_cast<std::size_t>(l) * width + i
                                             : static_cast<std::size_t>(i) * width + l;
                dst[at] = bErode ? count == window : count > 0;
            }
    };
    pass(in, rows, true);
    pass(rows, out, false);
    return out;
}

std::vector<std::uint8_t> WholeWalls(int width, int height, const std::vector<std::uint8_t>& grey,
                                     int thinnest) {
    std::vector<std::uint8_t> dark(grey.size());
    for (std::size_t k = 0; k < grey.size(); ++k)
        dark[k] = grey[k] <= kWallDarkness;
    const int radius = std::max(0, (thinnest - 1) / 2);
    if (radius > 0)
        dark = Morph(Morph(dark, width, height, radius, true), width, height, radius, false);
    return Morph(dark, width, height, 1, false);
}

// Rectangles of ink of random sizes (lines 1 to 12 pixels thick, blocks) on paper, some of
// them just too light to be ink.
std::vector<std::uint8_t> Drawing(int width, int height, std::mt19937& random) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 250);
    const int shapes = 1 + width * height / 300;
    for (int s = 0; s < shapes; ++s) {
        const int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
        const int w = 1 + static_cast<int>(random() % 13), h = 1 + static_cast<int>(random() % 40);
        const bool bAcross = random() % 2 != 0;
        const std::uint8_t ink = random() % 5 == 0 ? kWallDarkness + 1 : random() % kWallDarkness;
        for (int y = y0; y < std::min(height, y0 + (bAcross ? w : h)); ++y)
            for (int x = x0; x < std::min(width, x0 + (bAcross ? h : w)); ++x)
                grey[static_cast<std::size_t>(y) * width + x] = ink;
    }
    return grey;
}

TEST(WallMap, StreamedInBandsAndKeptAsBitsItHoldsTheWholePictureOpenedAtOnce) {
    std::mt19937 random(7);
    // Sizes about a word and a band (a megabyte of rows) and smaller than the square.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 3}, {63, 5}, {64, 64}, {65, 40}, {130, 97}, {3, 200}, {20000, 60}};
    for (const auto& size : sizes)
        for (const int thinnest : {1, 3, 5, 9}) {
            const std::vector<std::uint8_t> grey = Drawing(size.width, size.height, random);
            const std::vector<std::uint8_t> want =
                WholeWalls(size.width, size.height, grey, thinnest);
            const CWallMap walls = WallsOfPicture(size.width, size.height, grey, thinnest);
            ASSERT_EQ(walls.Width(), size.width);
            ASSERT_EQ(walls.Height(), size.height);
            int differ = 0;
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    differ += walls.Dark(x, y) !=
                              (want[static_cast<std::size_t>(y) * size.width + x] != 0);
            EXPECT_EQ(differ, 0) << size.width << " x " << size.height << ", thinnest " << thinnest;
        }
}

// How many dark runs a path enters, stepping a pixel at a time and rounding each step.
int SteppedCrossings(const CWallMap& walls, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps == 0)
        return 0;
    const double sx = dx / steps, sy = dy / steps;
    int count = 0;
    bool bIn = walls.Dark(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
    double x = x0, y = y0;
    for (int k = 1; k <= steps; ++k) {
        x += sx;
        y += sy;
        const bool bDark =
            walls.Dark(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        count += bDark && !bIn;
        bIn = bDark;
    }
    return count;
}

TEST(WallMap, CrossingsPassOverClearTilesAndCountAsEveryStepRounded) {
    std::mt19937 random(11);
    for (const int walls : {0, 1, 30}) {
        // Sparse walls, so that most tiles are clear, and paths from off the plan too.
        const int width = 700, height = 500;
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 250);
        for (int w = 0; w < walls; ++w) {
            const int x0 = static_cast<int>(random() % width),
                      y0 = static_cast<int>(random() % height);
            const bool bAcross = random() % 2 != 0;
            const int length = 20 + static_cast<int>(random() % 300);
            for (int t = 0; t < length; ++t)
                for (int k = 0; k < 6; ++k) {
                    const int x = bAcross ? x0 + t : x0 + k, y = bAcross ? y0 + k : y0 + t;
                    if (x < width && y < height)
                        grey[static_cast<std::size_t>(y) * width + x] = 0;
                }
        }
        const CWallMap map = WallsOfPicture(width, height, grey, kThinnestWallPixels);
        std::uniform_real_distribution<double> across(-60, width + 60), down(-60, height + 60);
        // Ends anywhere, and on whole and half pixels, where steps of simple fractions land
        // on rounding edges and the running sum decides which way they go: from a node of
        // a grid of 4 pixels to a place with or without a fraction.
        const auto whole = [](double v) { return std::floor(v); };
        const auto half = [](double v) { return std::floor(v) + 0.5; };
        const auto node = [](double v) { return 4 * std::floor(v / 4); };
        const auto any = [](double v) { return v; };
        const struct {
            const char* name;
            std::function<double(double)> from, to;
        } ends[] = {{"anywhere", any, any},
                    {"whole pixels", whole, whole},
                    {"half pixels", half, half},
                    {"node to a half pixel", node, half},
                    {"node to anywhere", node, any}};
        for (const auto& end : ends) {
            int differ = 0, crossed = 0;
            for (int path = 0; path < 3000; ++path) {
                const double x0 = end.from(across(random)), y0 = end.from(down(random));
                // Straight across and down, and along a diagonal, a path in four.
                double x1 = end.to(across(random)), y1 = end.to(down(random));
                if (path % 4 == 1)
                    x1 = x0;
                else if (path % 4 == 2)
                    y1 = y0 + (x1 - x0) * (path % 8 == 2 ? 1 : -0.5);
                const int want = SteppedCrossings(map, x0, y0, x1, y1);
                differ += map.Crossings(x0, y0, x1, y1) != want;
                crossed += want > 0;
            }
            EXPECT_EQ(differ, 0) << walls << " walls, ends " << end.name;
            if (walls > 1) {
                EXPECT_GT(crossed, 300) << "paths that cross walls";
            }
        }
    }
}

TEST(WallMap, APictureTooSmallForItsSizeOrWithoutRowsHasNoWalls) {
    EXPECT_TRUE(WallsOfPicture(10, 10, std::vector<std::uint8_t>(99, 0), 5).Empty());
    EXPECT_TRUE(WallsOfPicture(0, 10, std::vector<std::uint8_t>{}, 5).Empty());
    EXPECT_TRUE(WallsOfPicture(10, 10, LuminanceRows(), 5).Empty());
    // A bit a pixel and a byte per 4 x 4: a plan of 8000 x 6000 in 9 MB.
    EXPECT_EQ(CWallMap(8000, 6000, std::vector<std::uint8_t>(8000 * 6000)).Bytes(),
              6000u * 8000u / 8u + 6000u * 8000u / 16u);
}

} // namespace
} // namespace wabrin
