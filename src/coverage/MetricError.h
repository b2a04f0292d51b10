// How precisely a position's readings fix its metric: the standard error of the metric
// from the spread of the readings themselves, so that a comparison can tell a change of
// the site from the spread two visits of an unchanged site show.
//
// The readings of a position are taken as independent draws from the distribution of
// what the board hears there. On a real board neighbouring readings of one sweep are not
// independent (one dwell may catch one burst of frames), so the errors are a lower bound
// for a single sweep; several sweeps at one position pool their readings and narrow them
// honestly, because separate sweeps are separate draws.
#pragma once

#include "coverage/Metrics.h"

#include <cstdint>
#include <span>

namespace wabrin {

// The z of a two-sided 95 % interval of a normal distribution.
inline constexpr double kZ95 = 1.959963984540054;

// The standard error of the metric over readings (1/16 dBm, in any order), in the
// metric's unit (dB; percentage points for occupancy):
// - median, p90, p10: from the distribution-free 95 % interval of the quantile, the
//   readings at ranks n q -/+ z sqrt(n q (1 - q)): the longer of its two sides from the
//   value, over z (half its width over z where the readings are spread evenly);
//   infinite when the interval runs past the readings (too few of them for it);
// - peak: the maximum of n readings lies in the Gumbel domain (normal readings in dB under
//   log-normal fading, Rayleigh fading in dB), whose standard deviation is pi/sqrt(6) beta;
//   beta is the mean excess of the top K readings over the (K+1)-th, K = min(10, n - 1);
// - mean (10 log10 of the mean milliwatts): the delta method, 10/ln 10 times the relative
//   standard error of the mean milliwatts;
// - occupancy: binomial, 100 sqrt(p (1 - p) / n) at the threshold (dBm);
// - range powers: not known (NaN): a record keeps only a range's maximum over its own
//   samples, not the samples, so no spread can be taken from them.
// No readings (a dead spot, every record at the floor) gives 0; one reading, which shows
// no spread, an infinite error except for occupancy.
double MetricStandardError(Metric metric, std::span<const std::int16_t> readings,
                           double thresholdDbm = kDefaultThresholdDbm);

} // namespace wabrin
