#include "coverage/Variogram.h"

#include <algorithm>
#include <limits>

namespace wabrin {

std::vector<SemivarianceBin> EmpiricalSemivariogram(const std::vector<GridSample>& samples,
                                                    double maxDistance, int bins) {
    std::vector<double> sumD(static_cast<std::size_t>(bins)), sumG(sumD.size());
    std::vector<std::size_t> count(sumD.size());
    const double max2 = maxDistance * maxDistance;
    for (std::size_t a = 0; a < samples.size(); ++a)
        for (std::size_t b = a + 1; b < samples.size(); ++b) {
            const double dx = double(samples[a].x) - samples[b].x;
            const double dy = double(samples[a].y) - samples[b].y;
            const double d2 = dx * dx + dy * dy;
            if (d2 >= max2 || d2 == 0)
                continue;
            const double d = std::sqrt(d2);
            const auto k = std::min<std::size_t>(sumD.size() - 1,
                                                 static_cast<std::size_t>(d / maxDistance * bins));
            const double diff = samples[a].value - samples[b].value;
            sumD[k] += d;
            sumG[k] += 0.5 * diff * diff;
            ++count[k];
        }
    std::vector<SemivarianceBin> out;
    for (std::size_t k = 0; k < sumD.size(); ++k)
        if (count[k] > 0)
            out.push_back({sumD[k] / count[k], sumG[k] / count[k], count[k]});
    return out;
}

namespace {

double Variance(const std::vector<GridSample>& samples) {
    if (samples.size() < 2)
        return 1.0;
    double mean = 0;
    for (const GridSample& s : samples)
        mean += s.value;
    mean /= samples.size();
    double v = 0;
    for (const GridSample& s : samples)
        v += (s.value - mean) * (s.value - mean);
    return v / (samples.size() - 1);
}

} // namespace

Variogram FitVariogram(const std::vector<SemivarianceBin>& bins,
                       const std::vector<GridSample>& samples, double maxDistance) {
    Variogram best;
    best.range = std::max(maxDistance, 1.0);
    best.sill = std::max(Variance(samples), 1e-6);
    if (bins.empty())
        return best;
    double floor = 0; // keeps the weights finite where a bin's semivariance is 0
    for (const SemivarianceBin& b : bins)
        floor = std::max(floor, b.semivariance);
    floor = std::max(floor * 1e-3, 1e-9);
    std::vector<double> w(bins.size());
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double g = std::max(bins[k].semivariance, floor);
        w[k] = bins[k].pairs / (g * g);
    }
    double bestCost = std::numeric_limits<double>::infinity();
    const double lo = std::max(maxDistance / 50, 1.0), hi = 3 * std::max(maxDistance, 1.0);
    constexpr int kSteps = 40;
    for (int s = 0; s <= kSteps; ++s) {
        const double range = lo * std::pow(hi / lo, double(s) / kSteps);
        // Minimise sum w (g - nugget - sill f)^2 over nugget, sill >= 0.
        double sw = 0, sf = 0, sff = 0, sg = 0, sfg = 0;
        for (std::size_t k = 0; k < bins.size(); ++k) {
            const double f = 1 - std::exp(-3 * bins[k].distance / range);
            const double g = bins[k].semivariance;
            sw += w[k];
            sf += w[k] * f;
            sff += w[k] * f * f;
            sg += w[k] * g;
            sfg += w[k] * f * g;
        }
        double nugget = 0, sill = 0;
        const double det = sw * sff - sf * sf;
        if (det > 1e-12 * sw * sff) {
            nugget = (sg * sff - sf * sfg) / det;
            sill = (sw * sfg - sf * sg) / det;
        }
        if (!(det > 1e-12 * sw * sff) || nugget < 0 || sill < 0) {
            // On the boundary: the better of no nugget and no structure.
            const double sillOnly = sff > 0 ? std::max(sfg / sff, 0.0) : 0.0;
            const double nuggetOnly = sw > 0 ? std::max(sg / sw, 0.0) : 0.0;
            auto cost = [&](double n, double c) {
                double e = 0;
                for (std::size_t k = 0; k < bins.size(); ++k) {
                    const double f = 1 - std::exp(-3 * bins[k].distance / range);
                    const double r = bins[k].semivariance - n - c * f;
                    e += w[k] * r * r;
                }
                return e;
            };
            if (cost(0, sillOnly) <= cost(nuggetOnly, 0)) {
                nugget = 0;
                sill = sillOnly;
            } else {
                nugget = nuggetOnly;
                sill = 0;
            }
        }
        double cost = 0;
        for (std::size_t k = 0; k < bins.size(); ++k) {
            const double f = 1 - std::exp(-3 * bins[k].distance / range);
            const double r = bins[k].semivariance - nugget - sill * f;
            cost += w[k] * r * r;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = {nugget, sill, range};
        }
    }
    // A field without structure still needs a positive sill for the kriging system.
    if (best.sill < 1e-6 * std::max(best.nugget, 1e-6))
        best.sill = std::max(1e-6 * best.nugget, 1e-9);
    return best;
}

} // namespace wabrin
