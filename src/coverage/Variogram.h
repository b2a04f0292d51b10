// The spatial structure of a survey's values: the empirical semivariogram of its samples and
// an exponential model fitted to it, which the kriging method and the map's uncertainty use.
//
// The exponential model is the one the shadowing of indoor and urban radio links is
// usually described with (an exponentially decaying correlation of the log-normal
// shadowing with distance): gamma(h) = nugget + sill (1 - exp(-3 h / range)) for h > 0,
// range being the practical range (95 % of the sill). The nugget is what varies between
// two readings at nearly the same spot: the board's own spread between sweeps and
// variation finer than the walk's spacing.
#pragma once

#include "coverage/Grid.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace wabrin {

struct Variogram {
    double nugget = 0; // dB^2
    double sill = 1;   // partial sill, dB^2
    double range = 1;  // practical range, plan pixels

    // The covariance of the noise-free field at distance d (plan pixels).
    double Covariance(double d) const { return sill * std::exp(-3.0 * d / range); }
    double Semivariance(double d) const { return d > 0 ? nugget + sill - Covariance(d) : 0.0; }
};

struct SemivarianceBin {
    double distance = 0;     // mean distance of the bin's pairs, plan pixels
    double semivariance = 0; // half the mean squared difference
    std::size_t pairs = 0;
};

// Over the pairs of samples closer than maxDistance, in `bins` equal bins of distance;
// bins without a pair are left out.
std::vector<SemivarianceBin> EmpiricalSemivariogram(const std::vector<GridSample>& samples,
                                                    double maxDistance, int bins);

// Weighted least squares with Cressie's weights (a bin's pairs over its squared
// semivariance), the range searched over a geometric series up to three times the largest
// distance and the nugget and sill (neither negative) solved for each. Without a bin: no
// spatial structure assumed, the samples' variance as a nugget-free sill over maxDistance.
Variogram FitVariogram(const std::vector<SemivarianceBin>& bins,
                       const std::vector<GridSample>& samples, double maxDistance);

} // namespace wabrin
