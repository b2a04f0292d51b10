#include "coverage/WallMap.h"

#include <algorithm>
#include <cmath>

namespace wabrin {

CWallMap::CWallMap(int width, int height, const std::vector<std::uint8_t>& dark)
    : m_nWidth(std::max(width, 0)), m_nHeight(std::max(height, 0)) {
    const std::size_t n = static_cast<std::size_t>(m_nWidth) * m_nHeight;
    if (dark.size() < n) {
        m_nWidth = m_nHeight = 0;
        return;
    }
    m_dark.assign(n, 0);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x) {
            if (!dark[static_cast<std::size_t>(y) * m_nWidth + x])
                continue;
            for (int j = std::max(0, y - 1); j <= std::min(m_nHeight - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(m_nWidth - 1, x + 1); ++i)
                    m_dark[static_cast<std::size_t>(j) * m_nWidth + i] = 1;
        }
}

int CWallMap::Crossings(double x0, double y0, double x1, double y1) const {
    if (Empty())
        return 0;
    const double dx = x1 - x0, dy = y1 - y0;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps == 0)
        return 0;
    const double sx = dx / steps, sy = dy / steps;
    int count = 0;
    bool bIn = Dark(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
    double x = x0, y = y0;
    for (int k = 1; k <= steps; ++k) {
        x += sx;
        y += sy;
        const bool bDark = Dark(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        if (bDark && !bIn)
            ++count;
        bIn = bDark;
    }
    return count;
}

namespace {

// Per row, then per column: whether every pixel of the window of `radius` each way is set
// (erode) or any is (dilate).
std::vector<std::uint8_t> Morph(const std::vector<std::uint8_t>& in, int width, int height,
                                int radius, bool bErode) {
    std::vector<std::uint8_t> rows(in.size()), out(in.size());
    const auto pass = [&](const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst,
                          bool bRows) {
        const int lines = bRows ? height : width, length = bRows ? width : height;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) -> std::size_t {
                return bRows ? static_cast<std::size_t>(l) * width + i
                             : static_cast<std::size_t>(i) * width + l;
            };
            // Running count of set pixels in the window.
            int count = 0;
            for (int i = 0; i < std::min(radius, length); ++i)
                count += src[at(i)] != 0;
            for (int i = 0; i < length; ++i) {
                if (i + radius < length)
                    count += src[at(i + radius)] != 0;
                if (i - radius - 1 >= 0)
                    count -= src[at(i - radius - 1)] != 0;
                const int window = std::min(length - 1, i + radius) - std::max(0, i - radius) + 1;
                dst[at(i)] = bErode ? count == window : count > 0;
            }
        }
    };
    pass(in, rows, true);
    pass(rows, out, false);
    return out;
}

} // namespace

CWallMap WallsOfPicture(int width, int height, const std::vector<std::uint8_t>& luminance,
                        int thinnest) {
    if (width <= 0 || height <= 0 || luminance.size() < static_cast<std::size_t>(width) * height)
        return {};
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(width) * height);
    for (std::size_t k = 0; k < dark.size(); ++k)
        dark[k] = luminance[k] <= kWallDarkness;
    // A square of `thinnest` pixels: radius (thinnest - 1) / 2 each way.
    const int radius = std::max(0, (thinnest - 1) / 2);
    if (radius > 0)
        dark = Morph(Morph(dark, width, height, radius, true), width, height, radius, false);
    return CWallMap(width, height, dark);
}

} // namespace wabrin
