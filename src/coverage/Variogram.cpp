/*
 * Builds the empirical semivariogram of a survey's samples and fits the exponential model to it.
 * EmpiricalSemivariogram lays the samples on a plan of squares so that only pairs in neighbouring
 * squares are visited, adding each pair's distance and half squared difference into its distance
 * bin. FitVariogram takes those bins, and the samples for their variance as a fallback sill, then
 * tries a series of ranges, solving the nugget and sill in closed form for each and keeping the
 * cheapest.
 */
#include "coverage/Variogram.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace wabrin {

std::vector<SemivarianceBin> EmpiricalSemivariogram(const std::vector<GridSample>& samples,
                                                    double maxDistance, int bins) {
    // A negative bin count becomes zero bins, so the work below is skipped and an empty result
    // comes back.
    std::vector<double> sumD(static_cast<std::size_t>(std::max(bins, 0))), sumG(sumD.size());
    std::vector<std::size_t> count(sumD.size());
    const double max2 = maxDistance * maxDistance;
    const auto pair = [&](const GridSample& a, const GridSample& b) {
        const double dx = double(a.x) - b.x;
        const double dy = double(a.y) - b.y;
        const double d2 = dx * dx + dy * dy;
        // Pairs at the very same spot and pairs at or beyond maxDistance are left out of every
        // bin.
        if (d2 >= max2 || d2 == 0)
            return;
        const double d = std::sqrt(d2);
        // k is the floor of d / maxDistance × bins, clamped to the last bin against rounding up;
        // with maxDistance 100, 10 bins and d 37, k is 3.
        const auto k = std::min<std::size_t>(sumD.size() - 1,
                                             static_cast<std::size_t>(d / maxDistance * bins));
        const double diff = a.value - b.value;
        sumD[k] += d;
        sumG[k] += 0.5 * diff * diff;
        ++count[k];
    };
    const std::size_t n = samples.size();
    if (n >= 2 && !sumD.empty() && maxDistance > 0) {
        // Every pair (a, b), a < b, in that order, so that each bin's sums add up exactly as
        // a loop over all pairs would; only the pairs in neighbouring squares of the plan at
        // least maxDistance wide are looked at.
        int x0 = samples[0].x, y0 = samples[0].y, x1 = x0, y1 = y0;
        for (const GridSample& p : samples) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        const double spanX = double(x1) - x0 + 1, spanY = double(y1) - y0 + 1;
        // A square at least maxDistance wide puts every pair closer than maxDistance in the same
        // or neighbouring squares; beyond the survey's spans one square already holds everything.
        double side = std::max(1.0, std::ceil(std::min(maxDistance, spanX + spanY)));
        // At most a few squares a sample, however small the distance beside the survey.
        while ((std::floor(spanX / side) + 1) * (std::floor(spanY / side) + 1) > 4.0 * n + 16)
            side *= 2;
        // With a span of 1000 × 500 and a side of 100 there are 11 × 6 = 66 squares; the doubling
        // above keeps their number at most 4n + 16.
        const auto columns = static_cast<std::int64_t>(spanX / side) + 1;
        const auto rows = static_cast<std::int64_t>(spanY / side) + 1;
        const auto squareOf = [&](const GridSample& p, std::int64_t& i, std::int64_t& j) {
            i = static_cast<std::int64_t>((double(p.x) - x0) / side);
            j = static_cast<std::int64_t>((double(p.y) - y0) / side);
        };
        // The samples of each square, in order.
        std::vector<std::size_t> first(static_cast<std::size_t>(columns * rows) + 1, 0);
        std::vector<std::size_t> square(n);
        // A counting sort: first[q + 1] counts square q's samples, and the prefix sum turns
        // first[q] into where that square's samples start in ids.
        for (std::size_t a = 0; a < n; ++a) {
            std::int64_t i = 0, j = 0;
            squareOf(samples[a], i, j);
            square[a] = static_cast<std::size_t>(j * columns + i);
            ++first[square[a] + 1];
        }
        for (std::size_t q = 1; q < first.size(); ++q)
            first[q] += first[q - 1];
        // Since a is placed in ascending order, each square's stretch of ids is ascending, which
        // the upper_bound below relies on.
        std::vector<std::size_t> ids(n), fill(first.begin(), first.end() - 1);
        for (std::size_t a = 0; a < n; ++a)
            ids[fill[square[a]]++] = a;
        // The later samples near a, marked a bit each, then read in order.
        std::vector<std::uint64_t> marked((n + 63) / 64, 0);
        // The last sample is skipped because it has no later partner.
        for (std::size_t a = 0; a + 1 < n; ++a) {
            const auto i = static_cast<std::int64_t>(square[a] % columns);
            const auto j = static_cast<std::int64_t>(square[a] / columns);
            // lo left at marked.size() means nothing was marked, and the two word loops below then
            // do nothing.
            std::size_t lo = marked.size(), hi = 0;
            for (std::int64_t v = std::max<std::int64_t>(0, j - 1); v <= std::min(rows - 1, j + 1);
                 ++v)
                for (std::int64_t u = std::max<std::int64_t>(0, i - 1);
                     u <= std::min(columns - 1, i + 1); ++u) {
                    const auto q = static_cast<std::size_t>(v * columns + u);
                    const auto end = ids.begin() + static_cast<std::ptrdiff_t>(first[q + 1]);
                    // Only samples after a in each square are taken, so each pair is seen once, as
                    // (a, b) with a < b.
                    for (auto it = std::upper_bound(
                             ids.begin() + static_cast<std::ptrdiff_t>(first[q]), end, a);
                         it != end; ++it) {
                        // The squares are disjoint, so no index is marked twice; the bits serve to
                        // read the nine squares' samples in ascending index order.
                        marked[*it >> 6] |= std::uint64_t{1} << (*it & 63);
                        lo = std::min(lo, *it >> 6);
                        hi = std::max(hi, *it >> 6);
                    }
                }
            // Set bits are read lowest first, using the trailing-zero count and then clearing the
            // lowest bit.
            for (std::size_t w = lo; w <= hi && lo < marked.size(); ++w)
                for (std::uint64_t bits = marked[w]; bits; bits &= bits - 1)
                    pair(samples[a],
                         samples[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))]);
            // Only the words between lo and hi are cleared, so the cost per sample follows its
            // neighbours, not n.
            for (std::size_t w = lo; w <= hi && lo < marked.size(); ++w)
                marked[w] = 0;
        }
    }
    std::vector<SemivarianceBin> out;
    // Each bin reports its mean distance and mean half squared difference.
    for (std::size_t k = 0; k < sumD.size(); ++k)
        if (count[k] > 0)
            out.push_back({sumD[k] / count[k], sumG[k] / count[k], count[k]});
    return out;
}

namespace {

// The unbiased sample variance; with fewer than two samples it is 1.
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
    // These defaults are returned as they stand when there is no bin.
    Variogram best;
    best.range = std::max(maxDistance, 1.0);
    best.sill = std::max(Variance(samples), 1e-6);
    if (bins.empty())
        return best;
    double floor = 0; // keeps the weights finite where a bin's semivariance is 0
    for (const SemivarianceBin& b : bins)
        floor = std::max(floor, b.semivariance);
    // With a largest semivariance of 40 the floor is 0.04.
    floor = std::max(floor * 1e-3, 1e-9);
    std::vector<double> w(bins.size());
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double g = std::max(bins[k].semivariance, floor);
        w[k] = bins[k].pairs / (g * g);
    }
    double bestCost = std::numeric_limits<double>::infinity();
    // Forty-one ranges, geometric from lo to hi; with maxDistance 100 that is 2 to 300, each step
    // about 1.13 times the last.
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
        // The 2 × 2 normal equations of the weighted fit; the relative test on det treats a nearly
        // constant f as singular.
        const double det = sw * sff - sf * sf;
        if (det > 1e-12 * sw * sff) {
            nugget = (sg * sff - sf * sfg) / det;
            sill = (sw * sfg - sf * sg) / det;
        }
        // When the free solution is singular or has a negative part, the two boundary fits are
        // compared, and a tie goes to the fit without a nugget.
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
        // Strict comparison keeps the smallest range among equal costs.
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
