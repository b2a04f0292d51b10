#include "coverage/Metrics.h"

#include "survey/BoardRecord.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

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

// A reading's bucket among the readings counted by whole dBm (a power's sixteenths
// shifted right by 4), from the floor's up.
constexpr int kLowestDbm = kPowerFloor >> 4;
constexpr int kDbmBuckets = (INT16_MAX >> 4) - kLowestDbm + 1;

int Bucket(int power) {
    return (power >> 4) - kLowestDbm;
}

// Eight 16-bit little-endian fields side by side, compared and maximised all at once:
// the five range powers of a record lie 4 bytes apart, so the fields from range power 0
// hold ranges 0-3 in lanes 0, 2, 4, 6 and those from range power 1 hold ranges 1-4.
using Lanes = std::int16_t __attribute__((vector_size(16)));

Lanes LoadLanes(const std::uint8_t* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = (v << 8) | ((v >> 8) & 0xFF);
    return v;
}

// The highest non-zero value of each lane over the records (0 counts as no value, below
// all), and in each lane -1 while every value was 0.
struct LaneMaxima {
    Lanes highest = Lanes{} + std::int16_t{INT16_MIN};
    Lanes allZero = Lanes{} - 1;

    void Add(Lanes v) {
        const Lanes zero = v == 0;
        const Lanes key = v | (zero & std::int16_t{INT16_MIN}); // 0 ranks lowest
        highest = key > highest ? key : highest;
        allZero &= zero;
    }
    // Lane's maximum merged into a stored range power (0: none).
    void MergeInto(int lane, std::int16_t& range) const {
        if (!allZero[lane] && (range == 0 || highest[lane] > range))
            range = highest[lane];
    }
};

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
      m_pMilliwatts(MilliwattTable().data()), m_counts(kDbmBuckets) {}

void CMetricsAccumulator::Reset() {
    if (m_nReadings > 0)
        std::fill(m_counts.begin() + Bucket(m_nLowest), m_counts.begin() + Bucket(m_nPeak) + 1, 0u);
    m_nReadings = 0;
    m_nLowest = INT16_MAX;
    m_nPeak = kPowerFloor;
    m_milliwatts = 0;
    m_nAtThreshold = 0;
    m_range = {};
}

std::size_t CMetricsAccumulator::AddRun(const std::uint8_t* first, std::size_t count,
                                        std::size_t stride) {
    // The sums live in locals over the run (the milliwatts added in record order, as
    // one at a time would).
    LaneMaxima ranges0, ranges1; // from range power 0 and range power 1 on
    int lowest = m_nLowest, peak = m_nPeak;
    const int threshold = m_nThresholdSixteenths;
    const double* const milliwattsOf = m_pMilliwatts;
    std::uint32_t* const counts = m_counts.data();
    double milliwatts = m_milliwatts;
    std::uint32_t atThreshold = m_nAtThreshold;
    const std::uint32_t frequency = FrequencyOf(first);
    const std::uint8_t* p = first;
    std::size_t left = count;
    // In pieces of at most a channel slot's records, so that the readings' room grows
    // with the run, not with count.
    for (bool bSameChannel = true; bSameChannel && left > 0;) {
        const std::size_t piece = std::min<std::size_t>(left, kRecordsPerSlot);
        if (m_powers.size() < m_nReadings + piece)
            m_powers.resize(std::max(m_nReadings + piece, 2 * m_powers.size()));
        std::int16_t* powers = m_powers.data() + m_nReadings;
        const std::uint8_t* const start = p;
        const std::uint8_t* const end = p + piece * stride;
        for (; p != end; p += stride) {
            if (FrequencyOf(p) != frequency) {
                bSameChannel = false;
                break;
            }
            const std::uint8_t* board = p + kBoardOffset;
            const std::int16_t power = TotalPower(board);
            if (power <= kPowerFloor)
                continue;
            *powers++ = power;
            ++counts[Bucket(power)];
            lowest = std::min<int>(lowest, power);
            peak = std::max<int>(peak, power);
            milliwatts += milliwattsOf[power - kPowerFloor];
            atThreshold += power >= threshold;
            ranges0.Add(LoadLanes(board + RangePowerOffset(0)));
            ranges1.Add(LoadLanes(board + RangePowerOffset(1)));
        }
        m_nReadings = static_cast<std::size_t>(powers - m_powers.data());
        left -= static_cast<std::size_t>(p - start) / stride;
    }
    m_nLowest = lowest;
    m_nPeak = peak;
    m_milliwatts = milliwatts;
    m_nAtThreshold = atThreshold;
    ranges0.MergeInto(0, m_range[0]);
    for (int i = 1; i < kRangePowerCount; ++i)
        ranges1.MergeInto(2 * (i - 1), m_range[i]);
    return count - left;
}

PointMetrics CMetricsAccumulator::Result() {
    PointMetrics m;
    const std::size_t n = m_nReadings;
    m.readings = static_cast<std::uint32_t>(n);
    if (n == 0)
        return m;
    // Nearest rank k (1-based) of p = a/b is ceil(a n / b), in integers; counted from the
    // highest reading, that is rank n + 1 - k. The median's and the p90's, from the top:
    std::size_t fromTop[2] = {n - (n + 1) / 2 + 1, n - (9 * n + 9) / 10 + 1};
    // The bucket that holds each, counting down from the peak's, and its rank there.
    int bucket[2];
    std::size_t above = 0; // readings in the buckets above b
    for (int b = Bucket(m_nPeak), r = 1; r >= 0; above += m_counts[b--])
        for (; r >= 0 && above + m_counts[b] >= fromTop[r]; --r) {
            bucket[r] = b;
            fromTop[r] -= above;
        }
    // The readings of a bucket differ in their last 4 bits only: count those.
    std::array<std::uint32_t, 16> sixteenths[2]{};
    for (std::size_t i = 0; i < n; ++i) {
        const int b = Bucket(m_powers[i]);
        if (b == bucket[0])
            ++sixteenths[0][m_powers[i] & 15];
        if (b == bucket[1])
            ++sixteenths[1][m_powers[i] & 15];
    }
    std::int16_t value[2];
    for (int r = 0; r < 2; ++r) {
        int low = 15;
        for (std::size_t seen = sixteenths[r][low]; seen < fromTop[r]; seen += sixteenths[r][low])
            --low;
        value[r] = static_cast<std::int16_t>(((bucket[r] + kLowestDbm) << 4) + low);
    }
    m.median = value[0];
    m.p90 = value[1];
    m.peak = static_cast<std::int16_t>(m_nPeak);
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
        const std::size_t n = selection.Selects(FrequencyOf(p))
                                  ? acc.AddRun(p, records.count - i, records.stride)
                                  : RunLength(p, records.count - i, records.stride);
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
        const std::uint32_t f = FrequencyOf(p);
        if (f == 0) {
            n = RunLength(p, records.count - i, records.stride);
            continue;
        }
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
        n = m_accumulators[current].AddRun(p, records.count - i, records.stride);
    }
    for (std::size_t k = 0; k < m_channels.size(); ++k)
        m_channels[k].metrics = m_accumulators[k].Result();
    return m_channels;
}

} // namespace wabrin
