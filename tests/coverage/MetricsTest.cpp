// The metrics of one point, on hand-made scan records.
#include "coverage/Metrics.h"
#include "coverage/CoverageFixtures.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>

namespace wabrin {
namespace {

using test::CScanRecords;
using test::Sixteenths;

// Every test here that uses this helper pools all channels; the threshold only affects occupancy,
// so it defaults to the library's value unless a case sets its own.
PointMetrics Metrics(const CScanRecords& records, double threshold = kDefaultThresholdDbm) {
    return ComputeMetrics(records.Span(), ChannelSelection::All(), threshold);
}

// Powers and expected values are in dBm; each expected value must be one of the powers itself,
// since a nearest-rank percentile never interpolates.
struct PercentileCase {
    const char* name;
    std::vector<double> powers;
    double median;
    double p90;
    double p10;
};

void PrintTo(const PercentileCase& c, std::ostream* os) {
    *os << c.name;
}

class Percentiles : public ::testing::TestWithParam<PercentileCase> {};

// Value returns an optional, dereferenced here because every case has readings; exact equality
// holds because each power is a whole number of sixteenths of a dB and converts back without
// rounding.
TEST_P(Percentiles, TakeTheValueAtTheNearestRank) {
    const PercentileCase& c = GetParam();
    const PointMetrics m = Metrics(CScanRecords().AddDbm(test::kChannel1, c.powers));
    EXPECT_EQ(m.readings, c.powers.size());
    EXPECT_EQ(*m.Value(Metric::Median), c.median);
    EXPECT_EQ(*m.Value(Metric::P90), c.p90);
    EXPECT_EQ(*m.Value(Metric::P10), c.p10);
}

// Ranks are counted from the lowest reading. For FourUnsorted, sorted -90, -80, -70, -60: the
// median is rank ceil(4/2) = 2, giving -80; p90 is rank ceil(3.6) = 4, giving -60; p10 is rank
// ceil(0.4) = 1, giving -90.
INSTANTIATE_TEST_SUITE_P(
    Ranks, Percentiles,
    ::testing::Values(
        PercentileCase{"OneReading", {-50}, -50, -50, -50},
        // 0.9 * 10 is 9.000000000000002 in floating point: the rank is 9, not 10.
        PercentileCase{
            "TenReadings", {-91, -92, -93, -94, -95, -96, -97, -98, -99, -100}, -96, -92, -100},
        // p10 is rank ceil(11/10) = 2: met by 10 of the 11 readings.
        PercentileCase{"ElevenReadings",
                       {-90, -91, -92, -93, -94, -95, -96, -97, -98, -99, -100},
                       -95,
                       -91,
                       -99},
        PercentileCase{"FourUnsorted", {-80, -60, -70, -90}, -80, -60, -90},
        PercentileCase{
            "SixteenthsKept", {-70.0625, -70.125, -70.1875}, -70.125, -70.0625, -70.1875}),
    [](const auto& info) { return std::string(info.param.name); });

// The mean is taken over linear power and converted back, so a strong reading dominates: -40 and
// -80 dBm average to about -43 dBm, not -60.
TEST(PointMetrics, MeanIsTheAverageOfMilliwattsInDbm) {
    struct Case {
        std::vector<double> powers;
        double mean;
    } cases[] = {
        {{-60, -70}, 10 * std::log10((1e-6 + 1e-7) / 2)},
        {{-50, -50, -50}, -50},
        {{-40, -80}, 10 * std::log10((1e-4 + 1e-8) / 2)},
    };
    for (const Case& c : cases) {
        const PointMetrics m = Metrics(CScanRecords().AddDbm(test::kChannel6, c.powers));
        EXPECT_NEAR(*m.Value(Metric::Mean), c.mean, 1e-9) << c.powers.front();
    }
}

// The four readings are -84.9375, -85, -85.0625 and -100, one sixteenth apart around -85. A
// threshold of -85 counts -85 and -84.9375 (50 %), -85.0625 adds itself (75 %), -84.9375 keeps
// only itself (25 %), -100 counts all and -84 counts none.
TEST(PointMetrics, OccupancyCountsReadingsAtOrAboveTheThreshold) {
    const CScanRecords records =
        CScanRecords().AddDbm(test::kChannel1, {-85, -85.0625, -84.9375, -100});
    struct Case {
        double threshold;
        double percent;
    } cases[] = {{-85, 50}, {-85.0625, 75}, {-84.9375, 25}, {-100, 100}, {-84, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(*Metrics(records, c.threshold).Value(Metric::Occupancy), c.percent)
            << c.threshold;
}

// Each range slot takes the highest non-zero value over all records. Slot 3 sees -90 and -70 and
// keeps -70; slot 2 sees 0 and -80 and keeps -80; slots 1 and 5 are 0 in every record and have no
// value.
TEST(PointMetrics, RangePowerIsTheHighestAndZeroIsNoValue) {
    CScanRecords records;
    records.Add(test::kChannel1, Sixteenths(-60), {0, 0, Sixteenths(-90), Sixteenths(-70), 0});
    records.Add(test::kChannel1, Sixteenths(-61), {0, Sixteenths(-80), Sixteenths(-70), 0, 0});
    const PointMetrics m = Metrics(records);
    EXPECT_FALSE(m.Value(Metric::Range1)) << "0 in every reading";
    EXPECT_EQ(*m.Value(Metric::Range2), -80) << "0 is no value, not the highest";
    EXPECT_EQ(*m.Value(Metric::Range3), -70);
    EXPECT_EQ(*m.Value(Metric::Range4), -70);
    EXPECT_FALSE(m.Value(Metric::Range5));
}

// Only the records at kPowerFloor + 1 and -90 dBm count as readings. Frequency 0, the floor itself
// and anything below it are all excluded. With two readings the median is rank 1, the lower one.
// The non-zero range value on the excluded records must not reach Range1.
TEST(PointMetrics, FillerAndFloorRecordsAreNotReadings) {
    CScanRecords records;
    records.Add(0, kPowerFloor, {Sixteenths(-10), 0, 0, 0, 0}); // a filler record
    records.Add(0, Sixteenths(-20));                            // frequency 0 is no channel
    records.Add(test::kChannel1, kPowerFloor, {Sixteenths(-10), 0, 0, 0, 0});
    records.Add(test::kChannel1, kPowerFloor - 1);
    records.Add(test::kChannel1, kPowerFloor + 1);
    records.Add(test::kChannel1, Sixteenths(-90));
    const PointMetrics m = Metrics(records);
    EXPECT_EQ(m.readings, 2u);
    EXPECT_EQ(m.peak, Sixteenths(-90));
    EXPECT_EQ(m.median, kPowerFloor + 1);
    EXPECT_FALSE(m.Value(Metric::Range1)) << "range powers of non-readings count";
}

// Channels 1, 6 and 14 fall in the 2.4 GHz selection (four readings, strongest -50), and channels
// 36 and 161 fall in the 5 GHz selection (two readings, strongest -40).
TEST(PointMetrics, SelectionPoolsTheReadingsOfItsChannels) {
    CScanRecords records;
    records.AddDbm(test::kChannel1, {-60, -62})
        .AddDbm(test::kChannel6, {-50})
        .AddDbm(test::kChannel14, {-70})
        .AddDbm(test::kChannel36, {-40})
        .AddDbm(test::kChannel161, {-45});
    struct Case {
        const char* name;
        ChannelSelection selection;
        std::uint32_t readings;
        double peak;
    } cases[] = {
        {"all", ChannelSelection::All(), 6, -40},
        {"2.4 GHz", ChannelSelection::Band24(), 4, -50},
        {"5 GHz", ChannelSelection::Band5(), 2, -40},
        {"channel 1", ChannelSelection::Channel(test::kChannel1), 2, -60},
        {"channel 14", ChannelSelection::Channel(test::kChannel14), 1, -70},
    };
    for (const Case& c : cases) {
        const PointMetrics m = ComputeMetrics(records.Span(), c.selection);
        EXPECT_EQ(m.readings, c.readings) << c.name;
        EXPECT_EQ(*m.Value(Metric::Peak), c.peak) << c.name;
    }
    // No record has this frequency, so every metric, occupancy included, must report no value
    // rather than zero.
    const PointMetrics none = ComputeMetrics(records.Span(), ChannelSelection::Channel(49140));
    for (int k = 0; k < kMetricCount; ++k)
        EXPECT_FALSE(none.Value(static_cast<Metric>(k))) << MetricName(static_cast<Metric>(k));
}

// A point that swept channel 6 and received nothing (readings at the floor, or records
// that never got one) is a dead spot, not a gap; a channel it did not sweep has no value.
TEST(PointMetrics, ASweptChannelWithoutReadingsIsADeadSpot) {
    // Both channel 6 records count as swept but give no reading. For that case the test expects
    // occupancy 0 and the same fixed level for every other metric.
    CScanRecords records;
    records.Add(test::kChannel6, kPowerFloor).Add(test::kChannel6, kPowerFloor - 5);
    records.AddDbm(test::kChannel1, {-60});
    const PointMetrics dead =
        ComputeMetrics(records.Span(), ChannelSelection::Channel(test::kChannel6));
    EXPECT_EQ(dead.readings, 0u);
    EXPECT_EQ(dead.swept, 2u);
    for (int k = 0; k < kMetricCount; ++k) {
        const Metric metric = static_cast<Metric>(k);
        EXPECT_EQ(dead.Value(metric), metric == Metric::Occupancy ? 0.0 : -125.0)
            << MetricName(metric);
    }
    // Channel 36 appears in no record, so swept stays 0 and even occupancy has no value. A
    // frequency-0 record does not count as a sweep either.
    const PointMetrics notSwept =
        ComputeMetrics(records.Span(), ChannelSelection::Channel(test::kChannel36));
    EXPECT_EQ(notSwept.swept, 0u);
    EXPECT_FALSE(notSwept.Value(Metric::Peak));
    EXPECT_FALSE(notSwept.Value(Metric::Occupancy));
    const PointMetrics filler =
        ComputeMetrics(CScanRecords().Add(0, kPowerFloor).Span(), ChannelSelection::All());
    EXPECT_FALSE(filler.Value(Metric::Peak)) << "a filler record sweeps no channel";
}

// Readings of several points added to one accumulator give the metrics of all of them.
TEST(PointMetrics, AddSelectedPoolsSeveralPoints) {
    // The channel 1 reading in b falls outside the selection. The accumulator, fed a and then b,
    // must match ComputeMetrics over one span holding the four channel 6 readings.
    CScanRecords a, b, both;
    a.AddDbm(test::kChannel6, {-40, -90});
    b.AddDbm(test::kChannel6, {-60, -50}).AddDbm(test::kChannel1, {-20});
    both.AddDbm(test::kChannel6, {-40, -90, -60, -50});
    CMetricsAccumulator acc;
    const ChannelSelection six = ChannelSelection::Channel(test::kChannel6);
    AddSelected(acc, a.Span(), six);
    AddSelected(acc, b.Span(), six);
    const PointMetrics pooled = acc.Result();
    const PointMetrics plain = ComputeMetrics(both.Span(), six);
    for (int k = 0; k < kMetricCount; ++k)
        EXPECT_EQ(pooled.Value(static_cast<Metric>(k)), plain.Value(static_cast<Metric>(k)));
    EXPECT_EQ(pooled.readings, 4u);
}

// Both record sets hold the same records; only the stored record size passed to the constructor
// differs. Equal metrics show the records are read by that stride and not by a fixed size.
TEST(PointMetrics, StoredRecordSizeIsTheStride) {
    CScanRecords wide(50), plain;
    for (CScanRecords* r : {&wide, &plain})
        r->AddDbm(test::kChannel1, {-60, -70})
            .Add(test::kChannel6, Sixteenths(-55), {-1, 0, 0, 0, 0});
    const PointMetrics a = Metrics(wide), b = Metrics(plain);
    for (int k = 0; k < kMetricCount; ++k)
        EXPECT_EQ(a.Value(static_cast<Metric>(k)), b.Value(static_cast<Metric>(k)));
}

// The fixed seed makes the run repeatable. Powers fall in -2010 .. -511 sixteenths and range slot
// 1 is 0, -700 or -1400. The frequency-0 filler must not add a fourth entry.
TEST(ChannelMetrics, EachChannelEqualsTheOneChannelSelection) {
    std::mt19937 random(7);
    const std::uint32_t channels[] = {test::kChannel36, test::kChannel1, test::kChannel6};
    CScanRecords records;
    for (const std::uint32_t f : channels)
        for (int i = 0; i < 50; ++i)
            records.Add(f, static_cast<std::int16_t>(-2010 + random() % 1500),
                        {static_cast<std::int16_t>(-(random() % 3) * 700), 0, 0, 0, 0});
    records.Add(0, kPowerFloor); // filler: no channel of its own

    const std::vector<ChannelMetrics> perChannel = ComputeChannelMetrics(records.Span(), -90);
    ASSERT_EQ(perChannel.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The channels were stored in the order 36, 1, 6, so results follow that order, not
        // ascending frequency.
        EXPECT_EQ(perChannel[i].frequency, channels[i]) << "in stored order";
        const PointMetrics one =
            ComputeMetrics(records.Span(), ChannelSelection::Channel(channels[i]), -90);
        for (int k = 0; k < kMetricCount; ++k)
            EXPECT_EQ(perChannel[i].metrics.Value(static_cast<Metric>(k)),
                      one.Value(static_cast<Metric>(k)));
        // With ascending nearest ranks, p10 <= median <= p90 <= peak must hold for any readings.
        EXPECT_LE(one.p10, one.median);
        EXPECT_LE(one.median, one.p90);
        EXPECT_LE(one.p90, one.peak);
    }
}

// The metrics of one channel's records the plain way: the readings sorted, the ranks
// taken from the sorted list, the milliwatts added one by one.
PointMetrics PlainMetrics(const std::vector<std::int16_t>& totals,
                          const std::vector<std::array<std::int16_t, 5>>& ranges,
                          double thresholdDbm) {
    // This is a reference made without the library's shortcuts. Totals are in sixteenths of a dBm,
    // so total / 160 is the exponent of ten that gives milliwatts, and total / 16 is dBm for the
    // threshold test.
    PointMetrics m;
    std::vector<std::int16_t> readings;
    double milliwatts = 0;
    std::uint32_t atThreshold = 0;
    for (std::size_t i = 0; i < totals.size(); ++i) {
        if (totals[i] <= kPowerFloor)
            continue;
        readings.push_back(totals[i]);
        milliwatts += std::pow(10.0, totals[i] / 160.0);
        atThreshold += totals[i] / 16.0 >= thresholdDbm;
        // Range powers are gathered only from records that passed the floor test above, matching
        // FillerAndFloorRecordsAreNotReadings.
        for (int r = 0; r < kRangePowerCount; ++r)
            if (ranges[i][r] != 0 && (m.range[r] == 0 || ranges[i][r] > m.range[r]))
                m.range[r] = ranges[i][r];
    }
    const std::size_t n = readings.size();
    m.readings = static_cast<std::uint32_t>(n);
    if (n == 0)
        return m;
    std::sort(readings.begin(), readings.end());
    m.peak = readings.back();
    // Integer forms of nearest rank: (n + 1) / 2 = ceil(n / 2), (9n + 9) / 10 = ceil(9n / 10) and
    // (n + 9) / 10 = ceil(n / 10). For n = 11 that gives ranks 6, 10 and 2, and no floating
    // rounding can lift a rank, which 0.9 * 10 would.
    m.median = readings[(n + 1) / 2 - 1];
    m.p90 = readings[(9 * n + 9) / 10 - 1];
    m.p10 = readings[(n + 9) / 10 - 1];
    m.meanDbm = 10.0 * std::log10(milliwatts / static_cast<double>(n));
    m.occupancyPercent = 100.0 * atThreshold / static_cast<double>(n);
    return m;
}

// Random channels against the plain way: powers anywhere in 16 bits (floor and below,
// above 0, the extremes), range powers with 0, above 0 and -32768, runs of every length
// up to past a channel slot, and thresholds outside every power.
TEST(ChannelMetrics, EqualThePlainWayOnRandomChannels) {
    std::mt19937 random(11);
    // Five in eight draws are ordinary powers of -1900 .. -301 sixteenths. The rest are any 16-bit
    // value, an extreme, or within one of the floor.
    const auto power = [&]() -> std::int16_t {
        switch (random() % 8) {
        case 0:
            return static_cast<std::int16_t>(random()); // anywhere
        case 1:
            return random() % 2 ? INT16_MIN : INT16_MAX;
        case 2:
            return static_cast<std::int16_t>(kPowerFloor + static_cast<int>(random() % 3) - 1);
        default:
            return static_cast<std::int16_t>(-1900 + static_cast<int>(random() % 1600));
        }
    };
    // Half the draws give 0, which means no value; the rest are any value, INT16_MIN, or 0 .. 199.
    const auto rangePower = [&]() -> std::int16_t {
        switch (random() % 6) {
        case 0:
            return static_cast<std::int16_t>(random());
        case 1:
            return INT16_MIN;
        case 2:
            return static_cast<std::int16_t>(random() % 200); // 0 or above 0
        default:
            return 0;
        }
    };
    // The lengths sit one either side of 8, 16 and 1000, plus a long run of 2500.
    const std::size_t lengths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 100, 999, 1000, 1001, 2500};
    // Every 16-bit total lies between -2048 and about 2048 dBm, so -3000 makes every reading busy
    // and 3000 none. -60.03 falls between sixteenth steps, so no reading sits exactly on it.
    const double thresholds[] = {kDefaultThresholdDbm, -3000, 3000, -60.03};
    for (const std::size_t length : lengths)
        for (const double threshold : thresholds) {
            std::vector<std::int16_t> totals;
            std::vector<std::array<std::int16_t, 5>> ranges;
            CScanRecords records;
            for (std::size_t i = 0; i < length; ++i) {
                totals.push_back(power());
                ranges.push_back(
                    {rangePower(), rangePower(), rangePower(), rangePower(), rangePower()});
                records.Add(test::kChannel6, totals.back(), ranges.back());
            }
            const PointMetrics plain = PlainMetrics(totals, ranges, threshold);
            const std::vector<ChannelMetrics> got =
                ComputeChannelMetrics(records.Span(), threshold);
            ASSERT_EQ(got.size(), 1u);
            const PointMetrics& m = got[0].metrics;
            SCOPED_TRACE(::testing::Message() << length << " records, threshold " << threshold);
            // The remaining fields are compared only when there are readings; with none, the plain
            // version leaves them unset.
            ASSERT_EQ(m.readings, plain.readings);
            if (plain.readings == 0)
                continue;
            EXPECT_EQ(m.peak, plain.peak);
            EXPECT_EQ(m.median, plain.median);
            EXPECT_EQ(m.p90, plain.p90);
            EXPECT_EQ(m.p10, plain.p10);
            // Both sides add up milliwatts in a different order, so the mean is allowed a relative
            // tolerance plus a small absolute one near 0 dBm. Occupancy comes from the same
            // integer count and must be exact.
            EXPECT_NEAR(m.meanDbm, plain.meanDbm, 1e-9 * std::abs(plain.meanDbm) + 1e-9);
            EXPECT_EQ(m.occupancyPercent, plain.occupancyPercent);
            EXPECT_EQ(m.range, plain.range);
        }
}

// Every name MetricName gives must parse back to its metric. "Peak" and "range6" are not among
// those names and must be refused.
TEST(MetricNames, ParseBackAndRejectOthers) {
    for (int k = 0; k < kMetricCount; ++k)
        EXPECT_EQ(ParseMetric(MetricName(static_cast<Metric>(k))), static_cast<Metric>(k));
    EXPECT_FALSE(ParseMetric("Peak"));
    EXPECT_FALSE(ParseMetric("range6"));
}

} // namespace
} // namespace wabrin
