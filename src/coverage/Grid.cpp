#include "coverage/Grid.h"

#include "coverage/Threads.h"
#include "platform/LargePages.h"

#include <algorithm>
#include <cmath>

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
    AssignOnLargePages(m_values, static_cast<std::size_t>(m_size.columns) * m_size.rows, kNoValue);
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

void CCoverageGrid::Sums::Reset(Range rowRange, Range columnRange) {
    rows = rowRange;
    columns = columnRange;
    const std::size_t n = static_cast<std::size_t>(std::max(rows.end - rows.begin, 0)) *
                          std::max(columns.end - columns.begin, 0);
    // assign keeps the capacity: a band's sums are allocated once per thread.
    sumW.assign(n, 0.0);
    sumWV.assign(n, 0.0);
    exactSum.assign(n, 0.0);
    exactCount.assign(n, 0);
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

void CCoverageGrid::Splat(Sums& sums, const GridSample& s, const GridSample* pOnly) const {
    Range rows = NodesNear(s.y, m_size.rows);
    rows = {std::max(rows.begin, sums.rows.begin), std::min(rows.end, sums.rows.end)};
    if (pOnly) {
        const Range only = NodesNear(pOnly->y, m_size.rows);
        rows = {std::max(rows.begin, only.begin), std::min(rows.end, only.end)};
    }
    const int cell = m_size.cell;
    const int width = sums.columns.end - sums.columns.begin;
    const double value = s.value;
    const float* weights = m_weights.empty() ? nullptr : m_weights.data();
    for (int j = rows.begin; j < rows.end; ++j) {
        Range span = RowSpan(s, j);
        span = {std::max(span.begin, sums.columns.begin), std::min(span.end, sums.columns.end)};
        if (pOnly) {
            const Range only = RowSpan(*pOnly, j);
            span = {std::max(span.begin, only.begin), std::min(span.end, only.end)};
        }
        const std::int64_t dy = std::int64_t{j} * cell - s.y;
        const std::int64_t dy2 = dy * dy;
        // Node i of the row is element i - columns.begin of the rectangle's row.
        const std::size_t base = static_cast<std::size_t>(j - sums.rows.begin) * width;
        double* sumW = sums.sumW.data() + base;
        double* sumWV = sums.sumWV.data() + base;
        std::int64_t dx = std::int64_t{span.begin} * cell - s.x;
        for (int i = span.begin - sums.columns.begin; i < span.end - sums.columns.begin;
             ++i, dx += cell) {
            const std::int64_t d2 = dx * dx + dy2;
            if (d2 == 0) {
                sums.exactSum[base + i] += value;
                ++sums.exactCount[base + i];
                continue;
            }
            const double w = weights ? weights[d2] : FrankeLittle(d2, m_nRadius);
            sumW[i] += w;
            sumWV[i] += w * value;
        }
    }
}

void CCoverageGrid::WriteValues(const Sums& sums, const GridSample* pOnly) {
    const int width = sums.columns.end - sums.columns.begin;
    for (int j = sums.rows.begin; j < sums.rows.end; ++j) {
        Range span = sums.columns;
        if (pOnly) {
            const Range only = RowSpan(*pOnly, j);
            span = {std::max(span.begin, only.begin), std::min(span.end, only.end)};
        }
        const std::size_t local = static_cast<std::size_t>(j - sums.rows.begin) * width;
        const std::size_t node = static_cast<std::size_t>(j) * m_size.columns;
        for (int i = span.begin; i < span.end; ++i) {
            const std::size_t k = local + static_cast<std::size_t>(i - sums.columns.begin);
            double v = kNoValue;
            if (sums.exactCount[k] > 0)
                v = sums.exactSum[k] / sums.exactCount[k];
            else if (sums.sumW[k] > 0)
                v = sums.sumWV[k] / sums.sumW[k];
            m_values[node + i] = v;
        }
    }
}

bool CCoverageGrid::SetSamples(const std::vector<GridSample>& samples,
                               const std::atomic<bool>* pStop) {
    m_samples = samples;
    m_live.assign(samples.size(), true);
    m_nLive = static_cast<int>(samples.size());
    if (m_values.empty())
        return true;
    // Bands of rows small enough that their sums stay in a core's cache; each band lists
    // the samples that reach it, in sample order, and the cores take bands in turn.
    const int bandRows = std::clamp(32768 / std::max(m_size.columns, 1), 1, m_size.rows);
    const int bands = (m_size.rows + bandRows - 1) / bandRows;
    std::vector<std::vector<int>> reaching(static_cast<std::size_t>(bands));
    for (std::size_t k = 0; k < m_samples.size(); ++k) {
        const Range rows = NodesNear(m_samples[k].y, m_size.rows);
        if (rows.begin >= rows.end)
            continue;
        for (int b = rows.begin / bandRows; b <= (rows.end - 1) / bandRows; ++b)
            reaching[static_cast<std::size_t>(b)].push_back(static_cast<int>(k));
    }
    std::atomic<int> next{0};
    std::atomic<bool> bStopped{false};
    const auto work = [&] {
        Sums sums;
        for (int b = next++; b < bands; b = next++) {
            if (pStop && pStop->load(std::memory_order_relaxed)) {
                bStopped = true;
                return;
            }
            sums.Reset({b * bandRows, std::min(m_size.rows, (b + 1) * bandRows)},
                       {0, m_size.columns});
            for (const int k : reaching[static_cast<std::size_t>(b)])
                Splat(sums, m_samples[static_cast<std::size_t>(k)], nullptr);
            WriteValues(sums, nullptr);
        }
    };
    RunOnThreads(ThreadsFor(bands), [&](int) { work(); });
    return !bStopped;
}

void CCoverageGrid::RecomputeAround(const GridSample& s) {
    Sums sums;
    sums.Reset(NodesNear(s.y, m_size.rows), NodesNear(s.x, m_size.columns));
    // Only samples within 2R of s reach the nodes within R of it; in id order, as a full
    // recompute adds them.
    const std::int64_t reach2 = 4 * m_nRadius2;
    for (std::size_t k = 0; k < m_samples.size(); ++k) {
        if (!m_live[k])
            continue;
        const std::int64_t dx = m_samples[k].x - std::int64_t{s.x};
        const std::int64_t dy = m_samples[k].y - std::int64_t{s.y};
        if (dx * dx + dy * dy < reach2)
            Splat(sums, m_samples[k], &s);
    }
    WriteValues(sums, &s);
}

int CCoverageGrid::AddSample(const GridSample& sample) {
    m_samples.push_back(sample);
    m_live.push_back(true);
    ++m_nLive;
    RecomputeAround(sample);
    return static_cast<int>(m_samples.size()) - 1;
}

void CCoverageGrid::RemoveSample(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= m_samples.size() || !m_live[id])
        return;
    m_live[id] = false;
    --m_nLive;
    RecomputeAround(m_samples[id]);
}

} // namespace wabrin
