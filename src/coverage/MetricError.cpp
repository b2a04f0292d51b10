#include "coverage/MetricError.h"

#include "survey/BoardRecord.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace wabrin {
namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
// Top order statistics whose spacing measures the peak's spread.
constexpr std::size_t kPeakTop = 10;

// The reading at 1-based rank k of the ascending order.
double AtRank(std::vector<std::int16_t>& sorted, std::size_t k) {
    auto it = sorted.begin() + static_cast<std::ptrdiff_t>(k - 1);
    std::nth_element(sorted.begin(), it, sorted.end());
    return PowerDbm(*it);
}

double QuantileError(std::span<const std::int16_t> readings, double q) {
    const double n = static_cast<double>(readings.size());
    const double half = kZ95 * std::sqrt(n * q * (1 - q));
    const double lower = std::floor(n * q - half);
    const double upper = std::ceil(n * q + half);
    if (lower < 1 || upper > n)
        return kInfinite;
    std::vector<std::int16_t> copy(readings.begin(), readings.end());
    const double low = AtRank(copy, static_cast<std::size_t>(lower));
    const double high = AtRank(copy, static_cast<std::size_t>(upper));
    const double value = AtRank(copy, static_cast<std::size_t>(std::ceil(n * q)));
    // The longer side of the interval: a skewed or two-humped distribution (a transmitter
    // on air part of the time) puts the value near one end, and a second visit may find
    // it at the other.
    return std::max(high - value, value - low) / kZ95;
}

double PeakError(std::span<const std::int16_t> readings) {
    const std::size_t k = std::min(kPeakTop, readings.size() - 1);
    std::vector<std::int16_t> top(k + 1);
    std::partial_sort_copy(readings.begin(), readings.end(), top.begin(), top.end(),
                           std::greater<>());
    double excess = 0;
    for (std::size_t i = 0; i < k; ++i)
        excess += PowerDbm(top[i]) - PowerDbm(top[k]);
    const double beta = excess / static_cast<double>(k);
    return std::numbers::pi / std::sqrt(6.0) * beta;
}

double MeanError(std::span<const std::int16_t> readings) {
    const double n = static_cast<double>(readings.size());
    double sum = 0;
    for (const std::int16_t r : readings)
        sum += std::pow(10.0, r / 160.0);
    const double mean = sum / n;
    double squares = 0;
    for (const std::int16_t r : readings) {
        const double d = std::pow(10.0, r / 160.0) - mean;
        squares += d * d;
    }
    const double sd = std::sqrt(squares / (n - 1));
    return 10 / std::numbers::ln10 * sd / (mean * std::sqrt(n));
}

double OccupancyError(std::span<const std::int16_t> readings, double thresholdDbm) {
    // At or above the threshold, in whole sixteenths as the metric counts them.
    const double threshold = std::ceil(thresholdDbm * 16.0);
    const double n = static_cast<double>(readings.size());
    const double busy = static_cast<double>(std::count_if(
        readings.begin(), readings.end(), [&](std::int16_t r) { return r >= threshold; }));
    const double p = busy / n;
    return 100.0 * std::sqrt(p * (1 - p) / n);
}

} // namespace

double MetricStandardError(Metric metric, std::span<const std::int16_t> readings,
                           double thresholdDbm) {
    if (readings.empty())
        return 0;
    if (metric == Metric::Occupancy)
        return OccupancyError(readings, thresholdDbm);
    switch (metric) {
    case Metric::Median:
        return QuantileError(readings, 0.5);
    case Metric::P90:
        return QuantileError(readings, 0.9);
    case Metric::P10:
        return QuantileError(readings, 0.1);
    case Metric::Peak:
        return readings.size() < 2 ? kInfinite : PeakError(readings);
    case Metric::Mean:
        return readings.size() < 2 ? kInfinite : MeanError(readings);
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace wabrin
