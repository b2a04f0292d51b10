#include "coverage/Metrics.h"

#include "survey/BoardRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace wabrin {
namespace {

constexpr const char* kMetricNames[kMetricCount] = {
    "peak", "mean", "median", "p90", "occupancy", "range1", "range2", "range3", "range4", "range5"};

constexpr int kBoardOffset = 4; // the board record follows the frequency in a scan record

std::uint32_t FrequencyOf(const std::uint8_t* scan) {
    return le::U32(scan);
}

// Milliwatts of every power above the floor, looked up instead of computed per reading.
const std::vector<double>& MilliwattTable() {
    static const std::vector<double> table = [] {
        std::vector<double> t(32768 - kPowerFloor);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::pow(10.0, (static_cast<double>(i) + kPowerFloor) / 160.0);
        return t;
    }();
    return table;
}

// How many records from first (at most count) share its frequency.
std::size_t RunLength(const std::uint8_t* first, std::size_t count, std::size_t stride) {
    const std::uint32_t f = FrequencyOf(first);
    std::size_t n = 1;
    for (const std::uint8_t* p = first + stride; n < count && FrequencyOf(p) == f; p += stride)
        ++n;
    return n;
}

} // namespace

const char* MetricName(Metric metric) {
    return kMetricNames[static_cast<int>(metric)];
}

const char* MetricUnit(Metric metric) {
    return metric == Metric::Occupancy ? "%" : "dBm";
}

std::optional<Metric> ParseMetric(const std::string& name) {
    for (int i = 0; i < kMetricCount; ++i)
        if (name == kMetricNames[i])
            return static_cast<Metric>(i);
    return std::nullopt;
}

std::optional<double> PointMetrics::Value(Metric metric) const {
    if (readings == 0)
        return std::nullopt;
    switch (metric) {
    case Metric::Peak:
        return peak / 16.0;
    case Metric::Mean:
        return meanDbm;
    case Metric::Median:
        return median / 16.0;
    case Metric::P90:
        return p90 / 16.0;
    case Metric::Occupancy:
        return occupancyPercent;
    default: {
        const std::int16_t r = range[static_cast<int>(metric) - static_cast<int>(Metric::Range1)];
        if (r == 0)
            return std::nullopt;
        return r / 16.0;
    }
    }
}

CMetricsAccumulator::CMetricsAccumulator(double thresholdDbm)
    : m_nThresholdSixteenths(
          static_cast<int>(std::clamp(std::ceil(thresholdDbm * 16.0), -65536.0, 65536.0))),
      m_pMilliwatts(MilliwattTable().data()) {}

void CMetricsAccumulator::Reset() {
    m_powers.clear();
    m_milliwatts = 0;
    m_nAtThreshold = 0;
    m_range = {};
}

void CMetricsAccumulator::Add(const std::uint8_t* scan) {
    AddRun(scan, 1, kScanRecordSize);
}

void CMetricsAccumulator::AddRun(const std::uint8_t* first, std::size_t count, std::size_t stride) {
    // The sums live in locals over the run (the milliwatts added in record order, as
    // one at a time would); a range power of 0 ranks below every value.
    constexpr int kNoRange = INT_MIN;
    std::array<int, kRangePowerCount> best;
    for (int i = 0; i < kRangePowerCount; ++i)
        best[i] = m_range[i] != 0 ? m_range[i] : kNoRange;
    double milliwatts = m_milliwatts;
    std::uint32_t atThreshold = m_nAtThreshold;
    const std::size_t start = m_powers.size();
    m_powers.resize(start + count);
    std::int16_t* powers = m_powers.data() + start;
    const std::uint8_t* board = first + kBoardOffset;
    for (std::size_t k = 0; k < count; ++k, board += stride) {
        const std::int16_t power = TotalPower(board);
        if (power <= kPowerFloor)
            continue;
        *powers++ = power;
        milliwatts += m_pMilliwatts[power - kPowerFloor];
        atThreshold += power >= m_nThresholdSixteenths;
        for (int i = 0; i < kRangePowerCount; ++i) {
            const int r = RangePower(board, i);
            best[i] = std::max(best[i], r != 0 ? r : kNoRange);
        }
    }
    m_powers.resize(static_cast<std::size_t>(powers - m_powers.data()));
    m_milliwatts = milliwatts;
    m_nAtThreshold = atThreshold;
    for (int i = 0; i < kRangePowerCount; ++i)
        m_range[i] = static_cast<std::int16_t>(best[i] != kNoRange ? best[i] : 0);
}

PointMetrics CMetricsAccumulator::Result() {
    PointMetrics m;
    const std::size_t n = m_powers.size();
    m.readings = static_cast<std::uint32_t>(n);
    if (n == 0)
        return m;
    // Nearest rank k (1-based) of p = a/b is ceil(a n / b), in integers. Each selection
    // leaves the higher values behind it, so the next higher rank and the peak are
    // looked for among those alone.
    const auto median = m_powers.begin() + static_cast<std::ptrdiff_t>((n + 1) / 2 - 1);
    const auto p90 = m_powers.begin() + static_cast<std::ptrdiff_t>((9 * n + 9) / 10 - 1);
    std::nth_element(m_powers.begin(), median, m_powers.end());
    m.median = *median;
    if (p90 != median)
        std::nth_element(median + 1, p90, m_powers.end());
    m.p90 = *p90;
    m.peak = *std::max_element(p90, m_powers.end());
    m.meanDbm = 10.0 * std::log10(m_milliwatts / static_cast<double>(n));
    m.occupancyPercent = 100.0 * m_nAtThreshold / static_cast<double>(n);
    m.range = m_range;
    return m;
}

PointMetrics ComputeMetrics(ScanRecordSpan records, const ChannelSelection& selection,
                            double thresholdDbm) {
    CMetricsAccumulator acc(thresholdDbm);
    const std::uint8_t* p = records.data;
    for (std::size_t i = 0; i < records.count;) {
        const std::size_t n = RunLength(p, records.count - i, records.stride);
        if (selection.Selects(FrequencyOf(p)))
            acc.AddRun(p, n, records.stride);
        i += n;
        p += n * records.stride;
    }
    return acc.Result();
}

std::vector<ChannelMetrics> ComputeChannelMetrics(ScanRecordSpan records, double thresholdDbm) {
    CChannelMetricsPass pass(thresholdDbm);
    return pass.Compute(records);
}

const std::vector<ChannelMetrics>& CChannelMetricsPass::Compute(ScanRecordSpan records) {
    // One pass: a point stores its channels one after another, so the channel of the
    // previous record is nearly always the channel of this one.
    m_channels.clear();
    std::size_t current = 0;
    const std::uint8_t* p = records.data;
    for (std::size_t i = 0, n; i < records.count; i += n, p += n * records.stride) {
        n = RunLength(p, records.count - i, records.stride);
        const std::uint32_t f = FrequencyOf(p);
        if (f == 0)
            continue;
        if (current >= m_channels.size() || m_channels[current].frequency != f) {
            current = 0;
            while (current < m_channels.size() && m_channels[current].frequency != f)
                ++current;
            if (current == m_channels.size()) {
                m_channels.push_back({f, {}});
                if (current == m_accumulators.size())
                    m_accumulators.emplace_back(m_thresholdDbm);
                else
                    m_accumulators[current].Reset();
            }
        }
        m_accumulators[current].AddRun(p, n, records.stride);
    }
    for (std::size_t k = 0; k < m_channels.size(); ++k)
        m_channels[k].metrics = m_accumulators[k].Result();
    return m_channels;
}

} // namespace wabrin
