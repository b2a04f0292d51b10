// A synthetic office floor plan shared by the benchmarks: walls, rooms with doors and
// swing arcs, furniture outlines, tinted rooms, grey hatching and text-like labels on white.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace wabrin::bench {

// An office floor: walls, rooms with doors and swing arcs, furniture outlines, a few
// tinted rooms, grey hatching and text-like labels on white.
inline std::vector<std::uint32_t> FloorPlan(int kWidth, int kHeight) {
    std::mt19937 random(42);
    std::vector<std::uint32_t> px(std::size_t(kWidth) * kHeight, 0xFFFFFFFFu);
    auto put = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            px[std::size_t(y) * kWidth + x] = c;
    };
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, c);
    };
    auto frame = [&](int x0, int y0, int x1, int y1, int t, std::uint32_t c) {
        fill(x0, y0, x1, y0 + t, c);
        fill(x0, y1 - t, x1, y1, c);
        fill(x0, y0, x0 + t, y1, c);
        fill(x1 - t, y0, x1, y1, c);
    };
    const std::uint32_t kWall = 0xFF000000u;
    frame(40, 40, kWidth - 40, kHeight - 40, 10, kWall);
    // Corridors split the floor into three bands of rooms.
    const int corridor[] = {kHeight / 3, 2 * kHeight / 3};
    for (int band = 0; band < 3; ++band) {
        const int y0 = band == 0 ? 50 : corridor[band - 1] + 100;
        const int y1 = band == 2 ? kHeight - 50 : corridor[band];
        for (int x = 50; x < kWidth - 50;) {
            const int w = 300 + int(random() % 400);
            const int x1 = std::min(kWidth - 50, x + w);
            if (random() % 4 == 0)
                fill(x + 6, y0 + 6, x1 - 6, y1 - 6, 0xFFF0F4FFu);
            frame(x, y0, x1, y1, 6, kWall);
            // Door with its swing arc.
            const int dx = x + 40;
            const int dy = band == 0 ? y1 - 6 : y0;
            fill(dx, dy, dx + 90, dy + 6, 0xFFFFFFFFu);
            for (int a = 0; a < 90; ++a) {
                const double t = a * 3.14159 / 180;
                put(dx + int(90 * std::cos(t)), dy + (band == 0 ? -1 : 1) * int(90 * std::sin(t)),
                    0xFF606060u);
            }
            // Desks and a label.
            for (int d = 0; d < 3; ++d) {
                const int fx = x + 60 + d * 80;
                if (fx + 60 < x1 - 10)
                    frame(fx, y0 + 200, fx + 60, y0 + 240, 2, 0xFF404040u);
            }
            for (int c = 0; c < 10; ++c)
                for (int k = 0; k < 40; ++k)
                    if (random() % 3 == 0)
                        put(x + 60 + c * 9 + k % 6, (y0 + y1) / 2 + k / 6,
                            random() % 2 ? 0xFF202020u : 0xFF909090u);
            x = x1;
        }
    }
    // Hatched stair cores.
    for (int s = 0; s < 2; ++s)
        for (int y = corridor[s] + 10; y < corridor[s] + 90; ++y)
            for (int x = kWidth * 9 / 20; x < kWidth * 11 / 20; ++x)
                if ((x + y) % 12 == 0)
                    put(x, y, 0xFF808080u);
    return px;
}

// The same floor as a scan of a printed plan: paper and ink vary by up to 11 levels per
// channel from pixel to pixel, so the picture codes to about half its bytes, as the scans
// surveyors are given do (the clean drawing codes to a sixth and hides the cost of reading
// and decoding a realistic block).
inline std::vector<std::uint32_t> ScannedFloorPlan(int width, int height) {
    std::vector<std::uint32_t> px = FloorPlan(width, height);
    std::mt19937 random(7);
    for (std::uint32_t& p : px) {
        const std::uint32_t r = random();
        std::uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int level = int((p >> (8 * c)) & 0xFF) - int((r >> (8 * c)) % 12);
            out |= std::uint32_t(std::max(level, 0)) << (8 * c);
        }
        p = out;
    }
    return px;
}

} // namespace wabrin::bench
