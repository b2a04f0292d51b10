#include "coverage/Grid.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace wabrin {
namespace {

// Floor division for a positive divisor.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Beyond this radius the weights are computed instead of looked up (the table would
// outgrow the caches it is meant for).
constexpr int kMaxTabulatedRadius = 1024;

} // namespace

GridSize GridReaching(int maxX, int maxY, int cell) {
    cell = std::max(cell, 1);
    return {std::max(0, (maxX + cell - 1) / cell) + 1, std::max(0, (maxY + cell - 1) / cell) + 1,
            cell};
}

GridSize GridOnPlan(int width, int height, int cell) {
    cell = std::max(cell, 1);
    return {width > 0 ? (width - 1) / cell + 1 : 0, height > 0 ? (height - 1) / cell + 1 : 0, cell};
}

CCoverageGrid::CCoverageGrid(GridSize size, int radius)
    : m_size(size), m_nRadius(std::max(radius, 1)),
      m_nRadius2(std::int64_t{m_nRadius} * m_nRadius) {
    m_size.cell = std::max(m_size.cell, 1);
    m_size.columns = std::max(m_size.columns, 0);
    m_size.rows = std::max(m_size.rows, 0);
    const std::size_t n = static_cast<std::size_t>(m_size.columns) * m_size.rows;
    m_nodes.resize(n);
    m_values.assign(n, kNoValue);
    if (m_nRadius <= kMaxTabulatedRadius) {
        m_weights.resize(static_cast<std::size_t>(m_nRadius2));
        for (std::int64_t d2 = 1; d2 < m_nRadius2; ++d2) {
            const double d = std::sqrt(static_cast<double>(d2));
            const double w = (m_nRadius - d) / (m_nRadius * d);
            m_weights[static_cast<std::size_t>(d2)] = w * w;
        }
    }
}

double CCoverageGrid::Weight(std::int64_t d2) const {
    if (!m_weights.empty())
        return m_weights[static_cast<std::size_t>(d2)];
    const double d = std::sqrt(static_cast<double>(d2));
    const double w = (m_nRadius - d) / (m_nRadius * d);
    return w * w;
}

CCoverageGrid::Range CCoverageGrid::NodesNear(int c, int n) const {
    // Nodes k with |k*cell - c| < R.
    const int begin = FloorDiv(c - m_nRadius, m_size.cell) + 1;
    const int end = FloorDiv(c + m_nRadius - 1, m_size.cell) + 1;
    return {std::clamp(begin, 0, n), std::clamp(end, 0, n)};
}

void CCoverageGrid::Splat(const GridSample& s, int rowBegin, int rowEnd, const GridSample* pOnly) {
    const Range rows = NodesNear(s.y, m_size.rows);
    const Range columns = NodesNear(s.x, m_size.columns);
    const int cell = m_size.cell;
    for (int j = std::max(rows.begin, rowBegin); j < std::min(rows.end, rowEnd); ++j) {
        const std::int64_t dy = std::int64_t{j} * cell - s.y;
        const std::int64_t dy2 = dy * dy;
        const std::int64_t oy = pOnly ? std::int64_t{j} * cell - pOnly->y : 0;
        Node* row = m_nodes.data() + static_cast<std::size_t>(j) * m_size.columns;
        for (int i = columns.begin; i < columns.end; ++i) {
            const std::int64_t dx = std::int64_t{i} * cell - s.x;
            const std::int64_t d2 = dx * dx + dy2;
            if (d2 >= m_nRadius2)
                continue;
            if (pOnly) {
                const std::int64_t ox = std::int64_t{i} * cell - pOnly->x;
                if (ox * ox + oy * oy >= m_nRadius2)
                    continue;
            }
            Node& node = row[i];
            if (d2 == 0) {
                node.exactSum += s.value;
                ++node.exactCount;
            } else {
                const double w = Weight(d2);
                node.sumW += w;
                node.sumWV += w * s.value;
            }
            ++node.count;
        }
    }
}

void CCoverageGrid::UpdateValues(Range columns, Range rows) {
    for (int j = rows.begin; j < rows.end; ++j) {
        const std::size_t base = static_cast<std::size_t>(j) * m_size.columns;
        for (int i = columns.begin; i < columns.end; ++i) {
            const Node& node = m_nodes[base + i];
            double v = kNoValue;
            if (node.exactCount > 0)
                v = node.exactSum / node.exactCount;
            else if (node.count > 0)
                v = node.sumWV / node.sumW;
            m_values[base + i] = v;
        }
    }
}

void CCoverageGrid::Recompute(int rowBegin, int rowEnd) {
    std::fill(m_nodes.begin() + static_cast<std::ptrdiff_t>(rowBegin) * m_size.columns,
              m_nodes.begin() + static_cast<std::ptrdiff_t>(rowEnd) * m_size.columns, Node{});
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        if (m_live[k])
            Splat(m_samples[k], rowBegin, rowEnd, nullptr);
    UpdateValues({0, m_size.columns}, {rowBegin, rowEnd});
}

void CCoverageGrid::SetSamples(const std::vector<GridSample>& samples) {
    m_samples = samples;
    m_live.assign(samples.size(), true);
    m_nLive = static_cast<int>(samples.size());
    // Bands of rows, one per core: each node's sums still run in sample order.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   std::max(1, m_size.rows));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        const int begin = m_size.rows * t / threads;
        const int end = m_size.rows * (t + 1) / threads;
        workers.emplace_back([this, begin, end] { Recompute(begin, end); });
    }
    Recompute(0, m_size.rows / threads);
    for (std::thread& worker : workers)
        worker.join();
}

int CCoverageGrid::AddSample(const GridSample& sample) {
    m_samples.push_back(sample);
    m_live.push_back(true);
    ++m_nLive;
    Splat(sample, 0, m_size.rows, nullptr);
    UpdateValues(NodesNear(sample.x, m_size.columns), NodesNear(sample.y, m_size.rows));
    return static_cast<int>(m_samples.size()) - 1;
}

void CCoverageGrid::RemoveSample(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= m_samples.size() || !m_live[id])
        return;
    m_live[id] = false;
    --m_nLive;
    const GridSample gone = m_samples[id];
    const Range rows = NodesNear(gone.y, m_size.rows);
    const Range columns = NodesNear(gone.x, m_size.columns);
    for (int j = rows.begin; j < rows.end; ++j)
        for (int i = columns.begin; i < columns.end; ++i) {
            const std::int64_t dx = std::int64_t{i} * m_size.cell - gone.x;
            const std::int64_t dy = std::int64_t{j} * m_size.cell - gone.y;
            if (dx * dx + dy * dy < m_nRadius2)
                m_nodes[static_cast<std::size_t>(j) * m_size.columns + i] = Node{};
        }
    // Only samples within 2R of the removed one reach those nodes; in id order, as a
    // full recompute adds them.
    const std::int64_t reach2 = 4 * m_nRadius2;
    for (std::size_t k = 0; k < m_samples.size(); ++k) {
        if (!m_live[k])
            continue;
        const std::int64_t dx = m_samples[k].x - std::int64_t{gone.x};
        const std::int64_t dy = m_samples[k].y - std::int64_t{gone.y};
        if (dx * dx + dy * dy < reach2)
            Splat(m_samples[k], rows.begin, rows.end, &gone);
    }
    UpdateValues(columns, rows);
}

} // namespace wabrin
