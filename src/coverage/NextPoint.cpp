// "Measure here next": the position that lowers the map's summed error variance (the
// kriging variance times each node's local scale, Uncertainty()'s square) the most. The kriging variance does not depend on the readings, only on where they were
// taken, so a candidate's effect is known before anyone stands there: for each candidate
// the variance of the nodes near it is computed again as if it had been measured.
#include "coverage/MapModel.h"
#include "coverage/MapModelScratch.h"

#include <cmath>

namespace wabrin {

std::optional<GridSample> CMapModel::NextPoint() const {
    if (m_nLive == 0 || m_size.columns == 0 || m_size.rows == 0)
        return std::nullopt;
    // Candidates and the nodes that judge them on a lattice a quarter of a radius apart:
    // the variance changes over a fraction of the radius, not from node to node.
    const int step = std::max(1, static_cast<int>(std::lround(m_nRadius / 4.0 / m_size.cell)));
    const int columns = (m_size.columns + step - 1) / step;
    const int rows = (m_size.rows + step - 1) / step;
    Scratch s;
    // The variance now at each lattice node the map covers (-1 where it has no value), and
    // the node's local scale: a variance lowered where the method has missed counts more.
    std::vector<double> now(static_cast<std::size_t>(columns) * rows, -1.0);
    std::vector<double> scale2(now.size(), 1.0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int x = i * step * m_size.cell, y = j * step * m_size.cell;
            Gather(x, y, -1, s.near);
            double variance = 0;
            if (!s.near.empty() && KrigingAt(x, y, s.near, s, nullptr, &variance)) {
                now[static_cast<std::size_t>(j) * columns + i] = variance;
                scale2[static_cast<std::size_t>(j) * columns + i] = LocalScale2(s.near);
            }
        }
    const int reach = m_nRadius / (step * m_size.cell) + 1;
    double best = -1;
    GridSample bestAt;
    for (int cj = 0; cj < rows; ++cj)
        for (int ci = 0; ci < columns; ++ci) {
            if (now[static_cast<std::size_t>(cj) * columns + ci] < 0)
                continue; // not within the radius of a sample: not walked
            const GridSample candidate{ci * step * m_size.cell, cj * step * m_size.cell, 0};
            double gain = 0;
            for (int j = std::max(0, cj - reach); j <= std::min(rows - 1, cj + reach); ++j)
                for (int i = std::max(0, ci - reach); i <= std::min(columns - 1, ci + reach); ++i) {
                    const double before = now[static_cast<std::size_t>(j) * columns + i];
                    const int x = i * step * m_size.cell, y = j * step * m_size.cell;
                    const std::int64_t dx = x - std::int64_t{candidate.x};
                    const std::int64_t dy = y - std::int64_t{candidate.y};
                    if (before < 0 || dx * dx + dy * dy >= m_nRadius2)
                        continue;
                    Gather(x, y, -1, s.near);
                    double after = before;
                    if (KrigingAt(x, y, s.near, s, nullptr, &after, &candidate))
                        gain += scale2[static_cast<std::size_t>(j) * columns + i] *
                                std::max(0.0, before - after);
                }
            if (gain > best) {
                best = gain;
                bestAt = candidate;
            }
        }
    if (best < 0)
        return std::nullopt;
    return bestAt;
}

} // namespace wabrin
