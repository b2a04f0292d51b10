// The standard error of a position's metric from its own readings, against values worked
// out by hand on small sets of readings.
#include "coverage/MetricError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace wabrin {
namespace {

std::vector<std::int16_t> Sixteenths(const std::vector<double>& dbm) {
    std::vector<std::int16_t> r;
    for (const double v : dbm)
        r.push_back(static_cast<std::int16_t>(std::lround(v * 16)));
    return r;
}

// n readings from first, 1 dB apart, in descending order (the order must not matter).
std::vector<double> Steps(double first, int n) {
    std::vector<double> r;
    for (int i = 0; i < n; ++i)
        r.push_back(first - i);
    return r;
}

std::vector<double> Repeat(double dbm, int n, std::vector<double> r = {}) {
    r.insert(r.end(), static_cast<std::size_t>(n), dbm);
    return r;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ErrorCase {
    const char* name;
    Metric metric;
    std::vector<double> readings;
    double error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class PositionError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PositionError, IsWhatTheReadingsSpreadGives) {
    const ErrorCase& c = GetParam();
    const double se = MetricStandardError(c.metric, Sixteenths(c.readings), -85);
    if (std::isinf(c.error) || std::isnan(c.error))
        EXPECT_EQ(std::isinf(se), std::isinf(c.error)) << se;
    else
        EXPECT_NEAR(se, c.error, 1e-3);
}

// -1 .. -100 dBm, ascending rank k at -101 + k.
// Median: ranks 50 -/+ 1.96 * 5 = 40 .. 60 (floor and ceil), -61 .. -41 around -51: 10 / 1.96.
// p90 and p10: ranks 90 -/+ 5.88 = 84 .. 96 and 10 -/+ 5.88 = 4 .. 16, six ranks each side.
// Peak of -60 .. -71: the top ten stand 10, 9, .. 1 dB over the eleventh, mean 5.5, times
// pi / sqrt(6).
// Mean of -60 and -70 dBm: 1e-6 and 1e-7 mW, mean 5.5e-7, sample SD 6.364e-7; relative
// error 6.364e-7 / (5.5e-7 sqrt 2) = 0.8182, times 10 / ln 10: 3.553 dB.
// Occupancy of 20 busy readings in 100: 100 sqrt(0.2 * 0.8 / 100) = 4 pp.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, PositionError,
    ::testing::Values(
        ErrorCase{"MedianOfAnEvenSpread", Metric::Median, Steps(-1, 100), 10 / kZ95},
        ErrorCase{"P90OfAnEvenSpread", Metric::P90, Steps(-1, 100), 6 / kZ95},
        ErrorCase{"P10OfAnEvenSpread", Metric::P10, Steps(-1, 100), 6 / kZ95},
        // A transmitter on air half of the time: the median (rank 50) sits on the noise
        // at -95 dBm and the interval reaches the signal at -65 dBm: its longer side.
        ErrorCase{"MedianBetweenTwoHumps", Metric::Median, Repeat(-95, 50, Repeat(-65, 50)),
                  30 / kZ95},
        ErrorCase{"MedianOfOneLevel", Metric::Median, Repeat(-70, 40), 0},
        // Five readings cannot hold a 95 % interval of their median (ranks 0 .. 5).
        ErrorCase{"MedianOfTooFewReadings", Metric::Median, Steps(-60, 5), kInf},
        ErrorCase{"P90OfTooFewReadings", Metric::P90, Steps(-60, 20), kInf},
        ErrorCase{"PeakOfTwelve", Metric::Peak, Steps(-60, 12),
                  std::numbers::pi / std::sqrt(6.0) * 5.5},
        // Fewer than eleven readings: all but the lowest over the lowest (2, 1: mean 1.5).
        ErrorCase{"PeakOfThree", Metric::Peak, Steps(-60, 3),
                  std::numbers::pi / std::sqrt(6.0) * 1.5},
        ErrorCase{"PeakOfOne", Metric::Peak, {-60}, kInf},
        ErrorCase{"MeanOfTwo", Metric::Mean, {-60, -70}, 3.553},
        ErrorCase{"MeanOfOneLevel", Metric::Mean, Repeat(-70, 10), 0},
        ErrorCase{"MeanOfOne", Metric::Mean, {-60}, kInf},
        // At the threshold counts as busy, as the occupancy counts it.
        ErrorCase{"Occupancy", Metric::Occupancy, Repeat(-85, 20, Repeat(-90, 80)), 4},
        ErrorCase{"OccupancyNeverBusy", Metric::Occupancy, Repeat(-90, 50), 0},
        // A dead spot: every record at the floor, no readings, the floor is certain.
        ErrorCase{"DeadSpot", Metric::Peak, {}, 0},
        ErrorCase{"RangePowersAreNotTested", Metric::Range2, Steps(-60, 50), NAN}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace wabrin
