#include "coverage/SourceFit.h"

#include "coverage/DenseSolve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wabrin {
namespace {

// Indoor distance exponents lie between 2 (free space, a corridor) and about 4; a fit
// leaves it there unless the readings say otherwise (one reading's worth of prior).
constexpr double kExponentPrior = 3.0;
constexpr double kExponentMin = 1.0, kExponentMax = 6.0;
// A wall's loss starts at a light partition's and stays within what walls lose at these
// frequencies (a few dB for plasterboard or glass, up to about 20 dB for concrete).
constexpr double kWallStart = 3.0, kWallMax = 25.0;
// Huber's constant: 95 % efficiency for normal errors, readings beyond it count linearly.
constexpr double kHuber = 1.345;
// The criterion caps a residual's square further out: it compares fits, and a cap as
// tight as the fit's own would hide how much of the floor a flat level misses.
constexpr double kCriterionCap = 2.5;
// Readings scatter by a dB or more (the board's steps, fading, where the surveyor stood):
// a fit closer than that is not better, so the criterion counts no mean square below it
// (else a noiseless walk would buy sources to mend the lattice's rounding of a place).
constexpr double kLeastMeanSquare = 1.0;
// A fit of many readings sees all it needs in a spread subset of them.
constexpr std::size_t kMostFitted = 200;
// The search for a source's place judges each place on a spread subset of at most this many.
constexpr std::size_t kMostSearched = 100;
// Where a source may stand: a lattice a quarter of the radius apart over the walk (and a
// quarter of a radius around it), coarser where that would give more places than this.
constexpr double kLatticeRadii = 0.25;
constexpr std::size_t kMostPlaces = 300;
constexpr int kIterations = 40;
constexpr double kLevelBelow = 20, kLevelAbove = 30;

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    const std::size_t mid = (v.size() - 1) / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    return v[mid];
}

double HuberCost(double e, double k) {
    const double a = std::fabs(e);
    return a <= k ? 0.5 * e * e : k * (a - 0.5 * k);
}

double FlatLevel(const std::vector<GridSample>& samples) {
    std::vector<double> v;
    for (const GridSample& s : samples)
        v.push_back(s.value);
    return Median(v);
}

// A source's place and, per fitted reading, what the trend needs of it: log10 of the
// distance in radii (no nearer than d0) and the walls between.
struct Place {
    double x = 0, y = 0; // plan pixels
    std::vector<double> logd;
    std::vector<int> walls;
};

// The fit over the sources' places: the exponent, the wall loss (with walls) and each
// source's level, by Levenberg-Marquardt on the Huber cost. The places themselves are
// chosen from a lattice (FitSourceTrend): a source's place moves the walls on its paths in
// steps, and a walk of a few dozen readings with shadowing pins a place down no better
// than the lattice does.
class CFit {
public:
    CFit(const std::vector<GridSample>& samples, double radius, double nearest,
         std::shared_ptr<const CWallMap> pWalls)
        : m_radius(radius), m_nearest(nearest), m_pWalls(std::move(pWalls)),
          m_nBase(m_pWalls ? 2 : 1) {
        const std::size_t step =
            std::max<std::size_t>(1, (samples.size() + kMostFitted - 1) / kMostFitted);
        for (std::size_t i = 0; i < samples.size(); i += step)
            m_points.push_back(samples[i]);
        m_nSearchStep =
            std::max<std::size_t>(1, (m_points.size() + kMostSearched - 1) / kMostSearched);
        for (const GridSample& s : m_points) {
            m_lowest = std::min(m_lowest, s.value);
            m_highest = std::max(m_highest, s.value);
        }
    }

    const std::vector<GridSample>& Points() const { return m_points; }
    std::size_t Base() const { return m_nBase; }

    Place PlaceAt(double x, double y) const {
        Place p;
        p.x = x;
        p.y = y;
        for (const GridSample& s : m_points) {
            const double d = std::hypot(s.x - x, s.y - y) / m_radius;
            p.logd.push_back(std::log10(std::max(d, m_nearest)));
            p.walls.push_back(m_pWalls ? m_pWalls->Crossings(x, y, s.x, s.y) : 0);
        }
        return p;
    }

    std::vector<double> Start() const {
        std::vector<double> p{kExponentPrior};
        if (m_pWalls)
            p.push_back(kWallStart);
        return p;
    }

    // The trend at fitted reading i and, with grad, its derivatives by each parameter.
    double Evaluate(const std::vector<double>& p, const std::vector<const Place*>& places,
                    std::size_t i, double* grad) const {
        const std::size_t b = m_nBase;
        const double n = p[0], wall = m_pWalls ? p[1] : 0.0;
        double top = -std::numeric_limits<double>::infinity();
        m_g.resize(places.size());
        for (std::size_t k = 0; k < places.size(); ++k) {
            m_g[k] = p[b + k] - 10 * n * places[k]->logd[i] - wall * places[k]->walls[i];
            top = std::max(top, m_g[k]);
        }
        double sum = 0;
        for (double& g : m_g) {
            g = std::pow(10.0, (g - top) / 10);
            sum += g;
        }
        if (grad) {
            grad[0] = 0;
            if (m_pWalls)
                grad[1] = 0;
            for (std::size_t k = 0; k < places.size(); ++k) {
                const double share = m_g[k] / sum;
                grad[0] -= share * 10 * places[k]->logd[i];
                if (m_pWalls)
                    grad[1] -= share * places[k]->walls[i];
                grad[b + k] = share;
            }
        }
        return top + 10 * std::log10(sum);
    }

    double Cost(const std::vector<double>& p, const std::vector<const Place*>& places,
                double scale) const {
        double c = 0;
        for (std::size_t i = 0; i < m_points.size(); ++i)
            c += HuberCost(m_points[i].value - Evaluate(p, places, i, nullptr), kHuber * scale);
        const double dn = p[0] - kExponentPrior;
        return c + 0.5 * scale * scale * dn * dn;
    }

    double Scale(const std::vector<double>& p, const std::vector<const Place*>& places) const {
        std::vector<double> a;
        for (std::size_t i = 0; i < m_points.size(); ++i)
            a.push_back(std::fabs(m_points[i].value - Evaluate(p, places, i, nullptr)));
        return std::max(1.4826 * Median(a), 0.5);
    }

    // A source's level (at a radius) stays within reach of the readings: no weaker than
    // the weakest by kLevelBelow, no stronger than the strongest by kLevelAbove.
    void Clamp(std::vector<double>& p) const {
        p[0] = std::clamp(p[0], kExponentMin, kExponentMax);
        if (m_pWalls)
            p[1] = std::clamp(p[1], 0.0, kWallMax);
        for (std::size_t k = m_nBase; k < p.size(); ++k)
            p[k] = std::clamp(p[k], m_lowest - kLevelBelow, m_highest + kLevelAbove);
    }

    // Levenberg-Marquardt on the Huber cost (weights from the residuals at each step, the
    // scale from the start and once more from the fit).
    void Minimise(std::vector<double>& p, const std::vector<const Place*>& places) const {
        const int m = static_cast<int>(p.size());
        std::vector<double> grad(static_cast<std::size_t>(m)), a, b, trial, damped;
        CLuFactors lu;
        for (int pass = 0; pass < 2; ++pass) {
            const double scale = Scale(p, places);
            const double k = kHuber * scale;
            double cost = Cost(p, places, scale), lambda = 1e-3;
            for (int it = 0; it < kIterations; ++it) {
                a.assign(static_cast<std::size_t>(m) * m, 0.0);
                b.assign(static_cast<std::size_t>(m), 0.0);
                for (std::size_t i = 0; i < m_points.size(); ++i) {
                    const double e = m_points[i].value - Evaluate(p, places, i, grad.data());
                    const double w = std::fabs(e) <= k ? 1.0 : k / std::fabs(e);
                    for (int r = 0; r < m; ++r) {
                        b[r] += w * grad[r] * e;
                        for (int c = 0; c <= r; ++c)
                            a[r * m + c] += w * grad[r] * grad[c];
                    }
                }
                for (int r = 0; r < m; ++r)
                    for (int c = r + 1; c < m; ++c)
                        a[r * m + c] = a[c * m + r];
                a[0] += scale * scale;
                b[0] += scale * scale * (kExponentPrior - p[0]);
                bool bStep = false;
                while (lambda < 1e8) {
                    damped = a;
                    for (int r = 0; r < m; ++r)
                        damped[r * m + r] += lambda * a[r * m + r] + 1e-9;
                    trial = b;
                    if (lu.Factor(damped, m)) {
                        lu.Solve(trial.data());
                        for (int r = 0; r < m; ++r)
                            trial[r] += p[r];
                        Clamp(trial);
                        const double c = Cost(trial, places, scale);
                        if (c < cost) {
                            const double gain = cost - c;
                            p = trial;
                            cost = c;
                            lambda = std::max(lambda / 3, 1e-9);
                            bStep = gain > 1e-7 * (cost + 1e-12);
                            break;
                        }
                    }
                    lambda *= 4;
                }
                if (!bStep)
                    break;
            }
        }
    }

    // The trend's power at each fitted reading, linear (10^(dB/10)): what one more
    // source adds to.
    std::vector<double> Powers(const std::vector<double>& p,
                               const std::vector<const Place*>& places) const {
        std::vector<double> power(m_points.size(), 0.0);
        if (!places.empty())
            for (std::size_t i = 0; i < m_points.size(); ++i)
                power[i] = std::pow(10.0, Evaluate(p, places, i, nullptr) / 10);
        return power;
    }

    // The best level of one more source at `place`, the other parameters kept: a few
    // Gauss-Newton steps on the Huber cost. Returns that cost (without the prior, which
    // is the same for every place).
    double TryPlace(const std::vector<double>& p, const std::vector<double>& power,
                    const Place& place, double scale, double* level) const {
        // As strong as the reading nearest it, at the nearest trusted distance.
        std::size_t nearest = 0;
        for (std::size_t i = 0; i < m_points.size(); i += m_nSearchStep)
            if (place.logd[i] < place.logd[nearest])
                nearest = i;
        const double n = p[0], wall = m_pWalls ? p[1] : 0.0;
        const auto loss = [&](std::size_t i) {
            return 10 * n * place.logd[i] + wall * place.walls[i];
        };
        double l = m_points[nearest].value + loss(nearest);
        const double k = kHuber * scale, toLinear = std::log(10.0) / 10;
        double cost = 0;
        for (int step = 0; step <= 4; ++step) {
            double a = 0, b = 0;
            cost = 0;
            for (std::size_t i = 0; i < m_points.size(); i += m_nSearchStep) {
                const double t = std::exp((l - loss(i)) * toLinear);
                const double f = 10 * std::log10(power[i] + t);
                const double share = t / (power[i] + t);
                const double e = m_points[i].value - f;
                const double w = std::fabs(e) <= k ? 1.0 : k / std::fabs(e);
                a += w * share * share;
                b += w * share * e;
                cost += HuberCost(e, k);
            }
            if (step == 4 || a <= 1e-12)
                break;
            l = std::clamp(l + std::clamp(b / a, -20.0, 20.0), m_lowest - kLevelBelow,
                           m_highest + kLevelAbove);
        }
        *level = l;
        return cost;
    }

    // Each source in turn moved to the place of the lattice where it, the others kept,
    // lowers the cost most (greedy placement fixes the first sources before the later
    // ones show what is left for them), and all fitted again.
    void Relocate(std::vector<double>& p, std::vector<const Place*>& places,
                  const std::vector<Place>& lattice) const {
        for (int round = 0; round < 1; ++round) {
            bool bMoved = false;
            for (std::size_t k = 0; k < places.size(); ++k) {
                std::vector<const Place*> others = places;
                others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
                std::vector<double> q = p;
                q.erase(q.begin() + static_cast<std::ptrdiff_t>(m_nBase + k));
                const std::vector<double> power = Powers(q, others);
                const double scale = Scale(p, places);
                double level = 0;
                double bestCost = TryPlace(q, power, *places[k], scale, &level);
                const Place* best = places[k];
                for (const Place& place : lattice) {
                    if (std::find(places.begin(), places.end(), &place) != places.end())
                        continue;
                    double l = 0;
                    const double c = TryPlace(q, power, place, scale, &l);
                    if (c < bestCost - 1e-9) {
                        bestCost = c;
                        best = &place;
                        level = l;
                    }
                }
                if (best != places[k]) {
                    places[k] = best;
                    p[m_nBase + k] = level;
                    bMoved = true;
                }
            }
            if (!bMoved)
                break;
            Minimise(p, places);
        }
    }

    // N log(mean square) plus the small-sample Akaike penalty over the readings, squares
    // of the residuals capped where a fixed Huber scale caps them.
    double Criterion(const std::vector<double>& p, const std::vector<const Place*>& places,
                     double flat, double scale) const {
        const double k = kCriterionCap * scale;
        double rss = 0;
        for (std::size_t i = 0; i < m_points.size(); ++i)
            rss += 2 * HuberCost(m_points[i].value -
                                     (places.empty() ? flat : Evaluate(p, places, i, nullptr)),
                                 k);
        const double n = static_cast<double>(m_points.size());
        // A source's place counts as two parameters, its level as one.
        const double params = places.empty() ? 1.0 : double(m_nBase + 3 * places.size());
        if (n - params - 1 <= 0)
            return std::numeric_limits<double>::infinity();
        return n * std::log(std::max(rss / n, kLeastMeanSquare)) + 2 * params +
               2 * params * (params + 1) / (n - params - 1);
    }

    SourceTrend TrendOf(const std::vector<double>& p, const std::vector<const Place*>& places,
                        double flat) const {
        SourceTrend t;
        t.radius = m_radius;
        t.nearest = m_nearest;
        t.flat = flat;
        t.exponent = p[0];
        if (m_pWalls) {
            t.wallLoss = p[1];
            t.pWalls = m_pWalls;
        }
        for (std::size_t k = 0; k < places.size(); ++k)
            t.sources.push_back({places[k]->x, places[k]->y, p[m_nBase + k]});
        return t;
    }

private:
    double m_radius, m_nearest;
    std::shared_ptr<const CWallMap> m_pWalls;
    std::size_t m_nBase;
    std::vector<GridSample> m_points;
    std::size_t m_nSearchStep = 1; // the readings the search for places looks at
    double m_lowest = std::numeric_limits<double>::infinity();
    double m_highest = -std::numeric_limits<double>::infinity();
    mutable std::vector<double> m_g;
};

} // namespace

double SourceTrend::At(double x, double y) const {
    if (sources.empty())
        return flat;
    double top = -std::numeric_limits<double>::infinity();
    double g[kMaxSources];
    const double near2 = nearest * nearest;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const double du = (x - sources[k].x) / radius, dv = (y - sources[k].y) / radius;
        const double d2 = std::max(du * du + dv * dv, near2);
        g[k] = sources[k].level - 5 * exponent * std::log10(d2) - wallLoss * Crossings(k, x, y);
        top = std::max(top, g[k]);
    }
    double sum = 0;
    for (std::size_t k = 0; k < sources.size(); ++k)
        sum += g[k] == top ? 1.0 : std::pow(10.0, (g[k] - top) / 10); // 10^0 is exactly 1
    return top + 10 * std::log10(sum);
}

// The places a source may take: the lattice over the walk.
std::vector<Place> LatticeOver(const CFit& fit, double radius) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const GridSample& s : fit.Points()) {
        x0 = std::min(x0, double(s.x));
        y0 = std::min(y0, double(s.y));
        x1 = std::max(x1, double(s.x));
        y1 = std::max(y1, double(s.y));
    }
    double spacing = std::max(1.0, kLatticeRadii * radius);
    const double margin = kLatticeRadii * radius;
    const auto count = [&](double step) {
        return ((x1 - x0 + 2 * margin) / step + 1) * ((y1 - y0 + 2 * margin) / step + 1);
    };
    while (count(spacing) > kMostPlaces)
        spacing *= 1.25;
    std::vector<Place> lattice;
    for (double y = y0 - margin; y <= y1 + margin; y += spacing)
        for (double x = x0 - margin; x <= x1 + margin; x += spacing)
            lattice.push_back(fit.PlaceAt(x, y));
    return lattice;
}

SourceTrend FitSourceTrend(const std::vector<GridSample>& samples, int radius,
                           std::shared_ptr<const CWallMap> pWalls) {
    SourceTrend flat;
    flat.radius = std::max(radius, 1);
    flat.flat = FlatLevel(samples);
    if (pWalls && pWalls->Empty())
        pWalls.reset();
    const CFit fit(samples, flat.radius, flat.nearest, pWalls);
    const int most =
        std::min<int>(kMaxSources, static_cast<int>(fit.Points().size()) / kSamplesPerSource);
    if (most < 1)
        return flat;
    const std::vector<Place> lattice = LatticeOver(fit, flat.radius);

    // One scale for every count of sources, so that their criteria compare.
    std::vector<double> residuals;
    for (const GridSample& s : fit.Points())
        residuals.push_back(std::fabs(s.value - flat.flat));
    const double scale = std::max(1.4826 * Median(residuals), 0.5);
    double best = fit.Criterion({}, {}, flat.flat, scale);
    std::vector<double> p = fit.Start();
    std::vector<const Place*> places, bestPlaces;
    std::vector<double> bestP;
    for (int k = 1; k <= most; ++k) {
        // The place where one more source lowers the cost most, the others kept.
        const std::vector<double> power = fit.Powers(p, places);
        const double fitScale = places.empty() ? scale : fit.Scale(p, places);
        const Place* bestPlace = nullptr;
        double bestCost = std::numeric_limits<double>::infinity(), bestLevel = 0;
        for (const Place& place : lattice) {
            if (std::find(places.begin(), places.end(), &place) != places.end())
                continue;
            double level = 0;
            const double c = fit.TryPlace(p, power, place, fitScale, &level);
            if (c < bestCost) {
                bestCost = c;
                bestPlace = &place;
                bestLevel = level;
            }
        }
        if (!bestPlace)
            break;
        places.push_back(bestPlace);
        p.push_back(bestLevel);
        fit.Minimise(p, places);
        fit.Relocate(p, places, lattice);
        const double c = fit.Criterion(p, places, flat.flat, scale);
        // One or two sources may explain little of a floor that several cover: the
        // criterion decides over every count up to the most.
        if (c < best) {
            best = c;
            bestPlaces = places;
            bestP = p;
        }
    }
    return bestPlaces.empty() ? flat : fit.TrendOf(bestP, bestPlaces, flat.flat);
}

SourceTrend RefitSourceTrend(const SourceTrend& start, const std::vector<GridSample>& samples,
                             bool bMovePlaces) {
    SourceTrend t = start;
    t.flat = FlatLevel(samples);
    if (start.sources.empty() || samples.empty())
        return t;
    const CFit fit(samples, start.radius, start.nearest, start.pWalls);
    std::vector<Place> owned;
    for (const PathSource& s : start.sources)
        owned.push_back(fit.PlaceAt(s.x, s.y));
    std::vector<const Place*> places;
    for (const Place& p : owned)
        places.push_back(&p);
    std::vector<double> p{start.exponent};
    if (start.pWalls)
        p.push_back(start.wallLoss);
    for (const PathSource& s : start.sources)
        p.push_back(s.level);
    fit.Minimise(p, places);
    std::vector<Place> lattice; // where moved places point into
    if (bMovePlaces) {
        lattice = LatticeOver(fit, t.radius);
        fit.Relocate(p, places, lattice);
    }
    return fit.TrendOf(p, places, t.flat);
}

} // namespace wabrin
