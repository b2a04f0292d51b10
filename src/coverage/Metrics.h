// What a survey point measured over a channel selection, from its stored scan records:
// the one implementation behind coverage maps, survey statistics, Point Details and
// reports. Every reading of the selected channels is pooled; a record whose total power
// is -2000 (1/16 dBm) or lower, or whose frequency is not a selected channel's (filler
// records have frequency 0), is not a reading. A point that swept the selection and
// received nothing is a dead spot: its powers are the floor and its occupancy 0 %.
#pragma once

#include "coverage/Channels.h"
#include "survey/SurveyFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wabrin {

enum class Metric {
    Peak,
    Mean,
    Median,
    P90,
    P10,
    Occupancy,
    Range1,
    Range2,
    Range3,
    Range4,
    Range5
};
constexpr int kMetricCount = 11;

// "peak", "mean", "median", "p90", "p10", "occupancy", "range1".."range5".
const char* MetricName(Metric metric);
// The metric in plain words, for a panel or a legend: "p10: level met 90 % of the time".
const char* MetricDescription(Metric metric);
std::optional<Metric> ParseMetric(const std::string& name);
// "%" for occupancy, "dBm" for the powers.
const char* MetricUnit(Metric metric);

constexpr double kDefaultThresholdDbm = -85.0;

// A point's scan records as the file stores them: count records of stride bytes each
// (the stored scan record size, 37 or more).
struct ScanRecordSpan {
    const std::uint8_t* data = nullptr;
    std::size_t count = 0;
    std::size_t stride = kScanRecordSize;
};

struct PointMetrics {
    std::uint32_t readings = 0;
    std::uint32_t swept = 0;             // records of the selection stored, readings or not
    std::int16_t peak = 0;               // 1/16 dBm
    double meanDbm = 0;                  // 10 log10 of the mean of milliwatts
    std::int16_t median = 0;             // 1/16 dBm, nearest rank: rank ceil(n/2) of the sorted
    std::int16_t p90 = 0;                // 1/16 dBm, rank ceil(9n/10): exceeded 10 % of the time
    std::int16_t p10 = 0;                // 1/16 dBm, rank ceil(n/10): met 90 % of the time
    double occupancyPercent = 0;         // readings at or above the threshold
    std::array<std::int16_t, 5> range{}; // highest range power i, 1/16 dBm; 0 = no value

    bool HasValue() const { return readings > 0; }
    // The selection was swept here: a value even without readings (a dead spot).
    bool Swept() const { return swept > 0; }
    // In dBm (percent for occupancy). A dead spot gives the floor, -125 dBm, for every
    // power and 0 % occupancy; nothing where the selection was not swept, or for a range
    // power of 0 among readings.
    std::optional<double> Value(Metric metric) const;
};

// Pools readings one run of records at a time, so callers need not hold a point's records.
class CMetricsAccumulator {
public:
    explicit CMetricsAccumulator(double thresholdDbm = kDefaultThresholdDbm);
    // Forgets the readings and keeps the memory, for the next point or channel.
    void Reset();
    // The records from first on, stride bytes apart and at most count of them, that
    // share the frequency of the first (a channel the caller selected); returns how many
    // that is. Records that are not readings (the power floor or below) are left out.
    std::size_t AddRun(const std::uint8_t* first, std::size_t count, std::size_t stride);
    PointMetrics Result();
    // The readings pooled since the last Reset, in no particular order.
    std::span<const std::int16_t> Readings() const { return {m_powers.data(), m_nReadings}; }

private:
    struct PowerSpan {
        int lowest = 0;
        int peak = 0;
        std::uint32_t atThreshold = 0;
    };
    // The lowest and the highest reading, and how many are at or above the threshold;
    // remembers the two ends for Reset. Needs a reading.
    PowerSpan Span();

    // The lowest power at or above the threshold (powers are whole sixteenths).
    int m_nThresholdSixteenths;
    const double* m_pMilliwatts;        // by power above the floor
    std::vector<std::int16_t> m_powers; // the first m_nReadings are the readings
    std::size_t m_nReadings = 0;
    std::size_t m_nSwept = 0; // records of the channel, readings or not
    // The readings counted by whole dBm (their sixteenths shifted right by 4), from the
    // floor's up: the nearest ranks are found by counting instead of sorting. Zero
    // outside the buckets of the lowest and the highest reading.
    std::vector<std::uint32_t> m_counts;
    int m_nSpanLowest = 0, m_nSpanPeak = 0; // the last Span()'s, while m_bSpanKnown
    bool m_bSpanKnown = false;
    double m_milliwatts = 0;
    std::array<std::int16_t, 5> m_range{};
};

PointMetrics ComputeMetrics(ScanRecordSpan records, const ChannelSelection& selection,
                            double thresholdDbm = kDefaultThresholdDbm);
// Adds the records of the selection to acc, so that several points pool their readings.
void AddSelected(CMetricsAccumulator& acc, ScanRecordSpan records,
                 const ChannelSelection& selection);

struct ChannelMetrics {
    std::uint32_t frequency = 0; // 50 kHz units
    PointMetrics metrics;
};
// One entry per swept channel of the point (frequency 0 left out), in the order the
// channels were stored, also for channels without a reading.
std::vector<ChannelMetrics> ComputeChannelMetrics(ScanRecordSpan records,
                                                  double thresholdDbm = kDefaultThresholdDbm);

// Adds the channels a point's records swept (their frequencies, 0 left out) to swept,
// which stays sorted without repeats: the channels a survey measured.
void AddSweptFrequencies(ScanRecordSpan records, std::vector<std::uint32_t>& swept);

// ComputeChannelMetrics for one point after another, keeping its memory between points
// (a pass over a whole survey allocates nothing per point).
class CChannelMetricsPass {
public:
    explicit CChannelMetricsPass(double thresholdDbm = kDefaultThresholdDbm)
        : m_thresholdDbm(thresholdDbm) {}
    // Valid until the next call.
    const std::vector<ChannelMetrics>& Compute(ScanRecordSpan records);

private:
    double m_thresholdDbm;
    std::vector<CMetricsAccumulator> m_accumulators; // reused; the first m_channels.size()
    std::vector<ChannelMetrics> m_channels;
};

} // namespace wabrin
