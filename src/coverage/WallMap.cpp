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

} // namespace wabrin
