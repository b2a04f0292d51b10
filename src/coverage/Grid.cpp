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

// The Franke-Little weight ((R - d) / (R d))^2 at squared distance d2 > 0.
double FrankeLittle(std::int64_t d2, int radius) {
    const double d = std::sqrt(static_cast<double>(d2));
    const double w = (radius - d) / (radius * d);
    return w * w;
}

} // namespace

GridSize GridReaching(int maxX, int maxY, int cell) {
    cell = std::max(cell, 1);
    return {std::max(0, (maxX + cell - 1) / cell) + 1, std::max(0, (maxY + cell - 1) / cell) + 1,
            cell};
}

// Until the last node reaches the plan's last pixel, so that the map covers the whole plan:
// the last column and row of nodes may lie past its edge, and a last partial cell is
// coloured like any other.
GridSize GridOnPlan(int width, int height, int cell) {
    if (width <= 0 || height <= 0)
        return {0, 0, std::max(cell, 1)};
    return GridReaching(width - 1, height - 1, cell);
}

CCoverageGrid::CCoverageGrid(GridSize size, int radius)
    : m_size(size), m_nRadius(std::max(radius, 1)),
      m_nRadius2(std::int64_t{m_nRadius} * m_nRadius) {
    m_size.cell = std::max(m_size.cell, 1);
    m_size.columns = std::max(m_size.columns, 0);
    m_size.rows = std::max(m_size.rows, 0);
    const std::size_t n = static_cast<std::size_t>(m_size.columns) * m_size.rows;
    m_sumW.resize(n);
    m_sumWV.resize(n);
    m_exactSum.resize(n);
    m_exactCount.resize(n);
    m_values.assign(n, kNoValue);
    if (m_nRadius <= kMaxTabulatedRadius) {
        m_weights.resize(static_cast<std::size_t>(m_nRadius2));
        for (std::int64_t d2 = 1; d2 < m_nRadius2; ++d2)
            m_weights[static_cast<std::size_t>(d2)] =
                static_cast<float>(FrankeLittle(d2, m_nRadius));
    }
}

double CCoverageGrid::Weight(std::int64_t d2) const {
    if (!m_weights.empty())
        return m_weights[static_cast<std::size_t>(d2)];
    return FrankeLittle(d2, m_nRadius);
}

CCoverageGrid::Range CCoverageGrid::NodesNear(int c, int n) const {
    // Nodes k with |k*cell - c| < R.
    const int begin = FloorDiv(c - m_nRadius, m_size.cell) + 1;
    const int end = FloorDiv(c + m_nRadius - 1, m_size.cell) + 1;
    return {std::clamp(begin, 0, n), std::clamp(end, 0, n)};
}

CCoverageGrid::Range CCoverageGrid::RowSpan(const GridSample& s, int j) const {
    const std::int64_t dy = std::int64_t{j} * m_size.cell - s.y;
    const std::int64_t room = m_nRadius2 - 1 - dy * dy; // dx^2 may reach this
    if (room < 0)
        return {0, 0};
    auto h = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room)));
    while (h * h > room)
        --h;
    while ((h + 1) * (h + 1) <= room)
        ++h;
    const int reach = static_cast<int>(h);
    const int begin = -FloorDiv(reach - s.x, m_size.cell); // ceil((x - h) / cell)
    const int end = FloorDiv(s.x + reach, m_size.cell) + 1;
    return {std::clamp(begin, 0, m_size.columns), std::clamp(end, 0, m_size.columns)};
}

void CCoverageGrid::AddToNode(std::size_t node, std::int64_t d2, double value) {
    if (d2 == 0) {
        m_exactSum[node] += value;
        ++m_exactCount[node];
    } else {
        const double w = Weight(d2);
        m_sumW[node] += w;
        m_sumWV[node] += w * value;
    }
}

void CCoverageGrid::Splat(const GridSample& s, int rowBegin, int rowEnd) {
    const Range rows = NodesNear(s.y, m_size.rows);
    const int cell = m_size.cell;
    const double value = s.value;
    for (int j = std::max(rows.begin, rowBegin); j < std::min(rows.end, rowEnd); ++j) {
        const Range span = RowSpan(s, j);
        const std::int64_t dy = std::int64_t{j} * cell - s.y;
        const std::int64_t dy2 = dy * dy;
        const std::size_t base = static_cast<std::size_t>(j) * m_size.columns;
        double* sumW = m_sumW.data() + base;
        double* sumWV = m_sumWV.data() + base;
        const float* weights = m_weights.empty() ? nullptr : m_weights.data();
        std::int64_t dx = std::int64_t{span.begin} * cell - s.x;
        for (int i = span.begin; i < span.end; ++i, dx += cell) {
            const std::int64_t d2 = dx * dx + dy2;
            if (d2 == 0 || !weights) {
                AddToNode(base + i, d2, value);
                continue;
            }
            const double w = weights[d2];
            sumW[i] += w;
            sumWV[i] += w * value;
        }
    }
}

void CCoverageGrid::SplatNear(const GridSample& s, const GridSample& only) {
    const Range rows = NodesNear(s.y, m_size.rows);
    const Range onlyRows = NodesNear(only.y, m_size.rows);
    const int cell = m_size.cell;
    for (int j = std::max(rows.begin, onlyRows.begin); j < std::min(rows.end, onlyRows.end); ++j) {
        const Range a = RowSpan(s, j), b = RowSpan(only, j);
        const std::int64_t dy = std::int64_t{j} * cell - s.y;
        const std::size_t base = static_cast<std::size_t>(j) * m_size.columns;
        for (int i = std::max(a.begin, b.begin); i < std::min(a.end, b.end); ++i) {
            const std::int64_t dx = std::int64_t{i} * cell - s.x;
            AddToNode(base + i, dx * dx + dy * dy, s.value);
        }
    }
}

void CCoverageGrid::ClearNodes(std::size_t begin, std::size_t end) {
    std::fill(m_sumW.begin() + begin, m_sumW.begin() + end, 0.0);
    std::fill(m_sumWV.begin() + begin, m_sumWV.begin() + end, 0.0);
    std::fill(m_exactSum.begin() + begin, m_exactSum.begin() + end, 0.0);
    std::fill(m_exactCount.begin() + begin, m_exactCount.begin() + end, 0);
}

void CCoverageGrid::UpdateValues(Range columns, Range rows) {
    for (int j = rows.begin; j < rows.end; ++j) {
        const std::size_t base = static_cast<std::size_t>(j) * m_size.columns;
        for (int i = columns.begin; i < columns.end; ++i) {
            const std::size_t k = base + i;
            double v = kNoValue;
            if (m_exactCount[k] > 0)
                v = m_exactSum[k] / m_exactCount[k];
            else if (m_sumW[k] > 0)
                v = m_sumWV[k] / m_sumW[k];
            m_values[k] = v;
        }
    }
}

void CCoverageGrid::Recompute(int rowBegin, int rowEnd) {
    ClearNodes(static_cast<std::size_t>(rowBegin) * m_size.columns,
               static_cast<std::size_t>(rowEnd) * m_size.columns);
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        if (m_live[k])
            Splat(m_samples[k], rowBegin, rowEnd);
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
    Splat(sample, 0, m_size.rows);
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
    for (int j = rows.begin; j < rows.end; ++j) {
        const Range span = RowSpan(gone, j);
        const std::size_t base = static_cast<std::size_t>(j) * m_size.columns;
        if (span.begin < span.end)
            ClearNodes(base + span.begin, base + span.end);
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
            SplatNear(m_samples[k], gone);
    }
    UpdateValues(NodesNear(gone.x, m_size.columns), rows);
}

} // namespace wabrin
