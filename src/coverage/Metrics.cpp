#include "coverage/Metrics.h"

#include "survey/BoardRecord.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace wabrin {
namespace {

constexpr const char* kMetricNames[kMetricCount] = {"peak",   "mean",      "median", "p90",
                                                    "p10",    "occupancy", "range1", "range2",
                                                    "range3", "range4",    "range5"};

constexpr const char* kMetricDescriptions[kMetricCount] = {
    "peak: strongest reading",
    "mean: average power (of milliwatts)",
    "median: level met half of the time",
    "p90: level exceeded 10 % of the time",
    "p10: level met 90 % of the time",
    "occupancy: share of readings at or above the threshold",
    "range1: strongest range power 1",
    "range2: strongest range power 2",
    "range3: strongest range power 3",
    "range4: strongest range power 4",
    "range5: strongest range power 5"};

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

// The eight lanes of v folded into one by op (applied lanewise), in three steps.
template <class Op> int AcrossLanes(Lanes v, Op op) {
    v = op(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3));
    v = op(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5));
    v = op(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6));
    return v[0];
}

// The highest non-zero value of each lane over the records (0 counts as no value).
// Kept as three running values, one operation each per record: the highest of the raw
// values (the answer when it is above 0), the highest with the sign bit set (which turns
// 0 into the lowest value and leaves negative values as they are: the answer when none
// is above 0), and an or of all values (0 while every value was 0).
struct LaneMaxima {
    Lanes highest = Lanes{} + std::int16_t{INT16_MIN};
    Lanes highestSigned = Lanes{} + std::int16_t{INT16_MIN};
    Lanes any = Lanes{};

    void Add(Lanes v) {
        highest = v > highest ? v : highest;
        const Lanes withSign = v | std::int16_t{INT16_MIN};
        highestSigned = withSign > highestSigned ? withSign : highestSigned;
        any |= v;
    }
    // Lane's maximum merged into a stored range power (0: none).
    void MergeInto(int lane, std::int16_t& range) const {
        if (any[lane] == 0)
            return;
        const std::int16_t value = highest[lane] > 0 ? highest[lane] : highestSigned[lane];
        if (range == 0 || value > range)
            range = value;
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

const char* MetricDescription(Metric metric) {
    return kMetricDescriptions[static_cast<int>(metric)];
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
    if (readings == 0) {
        if (swept == 0)
            return std::nullopt;
        // Swept and nothing received: as dead as the board can tell.
        return metric == Metric::Occupancy ? 0.0 : PowerDbm(kPowerFloor);
    }
    switch (metric) {
    case Metric::Peak:
        return PowerDbm(peak);
    case Metric::Mean:
        return meanDbm;
    case Metric::Median:
        return PowerDbm(median);
    case Metric::P90:
        return PowerDbm(p90);
    case Metric::P10:
        return PowerDbm(p10);
    case Metric::Occupancy:
        return occupancyPercent;
    default: {
        const std::int16_t r = range[static_cast<int>(metric) - static_cast<int>(Metric::Range1)];
        if (r == 0)
            return std::nullopt;
        return PowerDbm(r);
    }
    }
}

CMetricsAccumulator::CMetricsAccumulator(double thresholdDbm)
    : m_nThresholdSixteenths(
          static_cast<int>(std::clamp(std::ceil(thresholdDbm * 16.0), -65536.0, 65536.0))),
      m_pMilliwatts(MilliwattTable().data()), m_counts(kDbmBuckets) {}

void CMetricsAccumulator::Reset() {
    if (m_nReadings > 0) {
        if (!m_bSpanKnown)
            Span();
        std::fill(m_counts.begin() + Bucket(m_nSpanLowest),
                  m_counts.begin() + Bucket(m_nSpanPeak) + 1, 0u);
    }
    m_nReadings = 0;
    m_nSwept = 0;
    m_milliwatts = 0;
    m_range = {};
}

CMetricsAccumulator::PowerSpan CMetricsAccumulator::Span() {
    // Eight powers at a time; the room past the readings is filled with the first, which
    // moves neither end, and is taken off the count at the threshold afterwards.
    const std::size_t n = m_nReadings;
    std::int16_t* const powers = m_powers.data();
    for (std::size_t k = n; k < n + 8; ++k)
        powers[k] = powers[0];
    const std::size_t padded = (n + 7) / 8 * 8;
    const int threshold = m_nThresholdSixteenths;
    const Lanes limit =
        Lanes{} + static_cast<std::int16_t>(std::clamp(threshold, INT16_MIN, INT16_MAX));
    Lanes low = Lanes{} + powers[0], high = low;
    std::size_t atThreshold = 0;
    for (std::size_t i = 0; i < padded;) {
        // Each lane counts down by one per power at the threshold; in blocks short enough
        // that all eight lanes together stay within 16 bits.
        Lanes count = Lanes{};
        for (const std::size_t blockEnd = std::min(padded, i + 8 * 4095); i < blockEnd; i += 8) {
            Lanes v;
            std::memcpy(&v, powers + i, sizeof v);
            low = v < low ? v : low;
            high = v > high ? v : high;
            count += v >= limit;
        }
        atThreshold += static_cast<std::size_t>(-AcrossLanes(count, std::plus<Lanes>()));
    }
    PowerSpan span;
    span.lowest = AcrossLanes(low, [](Lanes a, Lanes b) { return a < b ? a : b; });
    span.peak = AcrossLanes(high, [](Lanes a, Lanes b) { return a > b ? a : b; });
    if (threshold > INT16_MAX)
        atThreshold = 0;
    else if (powers[0] >= threshold)
        atThreshold -= padded - n;
    span.atThreshold = static_cast<std::uint32_t>(atThreshold);
    m_nSpanLowest = span.lowest;
    m_nSpanPeak = span.peak;
    m_bSpanKnown = true;
    return span;
}

std::size_t CMetricsAccumulator::AddRun(const std::uint8_t* first, std::size_t count,
                                        std::size_t stride) {
    // Per record only what needs the record: its power kept and counted by whole dBm, its
    // milliwatts and its range powers. The lowest, the peak and the count at the
    // threshold come from the kept powers, eight at a time, in Result.
    LaneMaxima ranges0, ranges1; // from range power 0 and range power 1 on
    const double* const milliwattsOf = m_pMilliwatts;
    std::uint32_t* const counts = m_counts.data();
    // The milliwatts of even and odd records in two sums, so that an addition need not
    // wait for the one before; the same records give the same sums.
    double even = 0, odd = 0;
    const std::uint32_t frequency = FrequencyOf(first);
    m_bSpanKnown = false;
    const auto add = [&](const std::uint8_t* p, std::int16_t*& powers, double& sum) {
        const std::uint8_t* board = p + kBoardOffset;
        const std::int16_t power = TotalPower(board);
        if (power <= kPowerFloor)
            return;
        *powers++ = power;
        ++counts[Bucket(power)];
        sum += milliwattsOf[power - kPowerFloor];
        ranges0.Add(LoadLanes(board + RangePowerOffset(0)));
        ranges1.Add(LoadLanes(board + RangePowerOffset(1)));
    };
    const std::uint8_t* p = first;
    std::size_t left = count;
    // In pieces of at most a channel slot's records, so that the readings' room grows
    // with the run, not with count.
    for (bool bSameChannel = true; bSameChannel && left > 0;) {
        const std::size_t piece = std::min<std::size_t>(left, kRecordsPerSlot);
        // (Room for 8 more past the readings, for Result's passes eight at a time.)
        if (m_powers.size() < m_nReadings + piece + 8)
            m_powers.resize(std::max(m_nReadings + piece + 8, 2 * m_powers.size()));
        std::int16_t* powers = m_powers.data() + m_nReadings;
        const std::uint8_t* const start = p;
        const std::uint8_t* const end = p + piece * stride;
        // Two records at a time while both are of the channel, then one at a time.
        for (; end - p >= static_cast<std::ptrdiff_t>(2 * stride) && FrequencyOf(p) == frequency &&
               FrequencyOf(p + stride) == frequency;
             p += 2 * stride) {
            add(p, powers, even);
            add(p + stride, powers, odd);
        }
        for (; p != end; p += stride) {
            if (FrequencyOf(p) != frequency) {
                bSameChannel = false;
                break;
            }
            add(p, powers, even);
        }
        m_nReadings = static_cast<std::size_t>(powers - m_powers.data());
        left -= static_cast<std::size_t>(p - start) / stride;
    }
    m_milliwatts += even + odd;
    m_nSwept += count - left;
    ranges0.MergeInto(0, m_range[0]);
    for (int i = 1; i < kRangePowerCount; ++i)
        ranges1.MergeInto(2 * (i - 1), m_range[i]);
    return count - left;
}

PointMetrics CMetricsAccumulator::Result() {
    PointMetrics m;
    const std::size_t n = m_nReadings;
    m.readings = static_cast<std::uint32_t>(n);
    m.swept = static_cast<std::uint32_t>(m_nSwept);
    if (n == 0)
        return m;
    // Nearest rank k (1-based) of p = a/b is ceil(a n / b), in integers; counted from the
    // highest reading, that is rank n + 1 - k. The p90's, the median's and the p10's, in
    // the order a walk down from the top reaches them:
    constexpr int kRanks = 3;
    std::size_t fromTop[kRanks] = {n - (9 * n + 9) / 10 + 1, n - (n + 1) / 2 + 1,
                                   n - (n + 9) / 10 + 1};
    // The bucket that holds each, counting down from the peak's, and its rank there.
    const PowerSpan span = Span();
    int bucket[kRanks];
    int b = Bucket(span.peak);
    std::size_t above = 0; // readings in the buckets above b
    for (int r = 0; r < kRanks; ++r) {
        while (above + m_counts[b] < fromTop[r])
            above += m_counts[b--];
        bucket[r] = b;
        fromTop[r] -= above;
    }
    // The readings of a bucket differ in their last 4 bits only: count those, testing
    // eight readings at a time and visiting only those in the bucket.
    std::array<std::uint32_t, 16> sixteenths[kRanks]{};
    Lanes dbmOf[kRanks];
    for (int r = 0; r < kRanks; ++r)
        dbmOf[r] = Lanes{} + static_cast<std::int16_t>(bucket[r] + kLowestDbm);
    const std::int16_t* powers = m_powers.data();
    using Bytes = std::int8_t __attribute__((vector_size(8)));
    for (std::size_t i = 0; i < n; i += 8) {
        Lanes v;
        std::memcpy(&v, powers + i, sizeof v); // m_powers has room past the readings
        const Lanes dbm = v >> 4;
        // A byte of ones per lane in the bucket, as one 64-bit word each.
        const Bytes in[kRanks] = {__builtin_convertvector(dbm == dbmOf[0], Bytes),
                                  __builtin_convertvector(dbm == dbmOf[1], Bytes),
                                  __builtin_convertvector(dbm == dbmOf[2], Bytes)};
        for (int r = 0; r < kRanks; ++r) {
            std::uint64_t lanes;
            std::memcpy(&lanes, &in[r], sizeof lanes);
            if constexpr (std::endian::native == std::endian::big)
                lanes = __builtin_bswap64(lanes); // lane 0 in the lowest byte
            for (lanes &= 0x0101010101010101u; lanes != 0; lanes &= lanes - 1) {
                const std::size_t k = i + static_cast<std::size_t>(std::countr_zero(lanes) / 8);
                if (k < n)
                    ++sixteenths[r][powers[k] & 15];
            }
        }
    }
    std::int16_t value[kRanks];
    for (int r = 0; r < kRanks; ++r) {
        int low = 15;
        for (std::size_t seen = sixteenths[r][low]; seen < fromTop[r]; seen += sixteenths[r][low])
            --low;
        value[r] = static_cast<std::int16_t>(((bucket[r] + kLowestDbm) << 4) + low);
    }
    m.p90 = value[0];
    m.median = value[1];
    m.p10 = value[2];
    m.peak = static_cast<std::int16_t>(span.peak);
    m.meanDbm = 10.0 * std::log10(m_milliwatts / static_cast<double>(n));
    m.occupancyPercent = 100.0 * span.atThreshold / static_cast<double>(n);
    m.range = m_range;
    return m;
}

PointMetrics ComputeMetrics(ScanRecordSpan records, const ChannelSelection& selection,
                            double thresholdDbm) {
    CMetricsAccumulator acc(thresholdDbm);
    AddSelected(acc, records, selection);
    return acc.Result();
}

void AddSelected(CMetricsAccumulator& acc, ScanRecordSpan records,
                 const ChannelSelection& selection) {
    const std::uint8_t* p = records.data;
    for (std::size_t i = 0; i < records.count;) {
        const std::size_t n = selection.Selects(FrequencyOf(p))
                                  ? acc.AddRun(p, records.count - i, records.stride)
                                  : RunLength(p, records.count - i, records.stride);
        i += n;
        p += n * records.stride;
    }
}

std::vector<ChannelMetrics> ComputeChannelMetrics(ScanRecordSpan records, double thresholdDbm) {
    CChannelMetricsPass pass(thresholdDbm);
    return pass.Compute(records);
}

void AddSweptFrequencies(ScanRecordSpan records, std::vector<std::uint32_t>& swept) {
    const std::uint8_t* p = records.data;
    for (std::size_t i = 0, n; i < records.count; i += n, p += n * records.stride) {
        n = RunLength(p, records.count - i, records.stride);
        const std::uint32_t f = FrequencyOf(p);
        const auto at = std::lower_bound(swept.begin(), swept.end(), f);
        if (f != 0 && (at == swept.end() || *at != f))
            swept.insert(at, f);
    }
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
