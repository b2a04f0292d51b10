#include "sim/SiteTruth.h"

#include "link/ChannelTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace wabrin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// At most this many transmitters of a channel take part in its law (2^k parts); the
// weaker rest changes a reading by less than the rounding to 1/16 dB.
constexpr std::size_t kMaxParts = 6;

double Dbm(double mw) {
    return 10 * std::log10(mw);
}

// The law of one channel's readings: with probability p, the signal s (mW) faded by a
// log-normal factor of sigma dB, plus the noise.
class CChannelLaw {
public:
    CChannelLaw(std::vector<CSiteField::Contribution> contributions, double noiseMw, double sigmaDb)
        : m_noiseMw(noiseMw), m_sigmaDb(sigmaDb) {
        std::sort(contributions.begin(), contributions.end(),
                  [](const auto& a, const auto& b) { return a.mw > b.mw; });
        while (!contributions.empty() &&
               (contributions.size() > kMaxParts || contributions.back().mw < 1e-4 * noiseMw))
            contributions.pop_back();
        const std::size_t n = contributions.size();
        for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
            double p = 1, s = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const bool bOn = mask & (1u << k);
                p *= bOn ? contributions[k].duty : 1 - contributions[k].duty;
                s += bOn ? contributions[k].mw : 0;
            }
            if (p > 0)
                m_parts.push_back({p, s});
            m_meanSignal += p * s;
            m_maxSignal = std::max(m_maxSignal, s);
        }
    }

    // P(reading <= x dBm).
    double Cdf(double x) const {
        const double excess = std::pow(10.0, x / 10) - m_noiseMw;
        if (excess < 0)
            return 0;
        double f = 0;
        for (const Part& part : m_parts) {
            if (part.signal <= 0) {
                f += part.p;
            } else if (excess > 0) {
                const double z = Dbm(excess / part.signal);
                f += part.p * (m_sigmaDb > 0 ? 0.5 * std::erfc(-z / (m_sigmaDb * std::sqrt(2.0)))
                                             : (z >= 0 ? 1.0 : 0.0));
            }
        }
        return std::min(f, 1.0);
    }
    // The mean of the readings in mW: the log-normal factor's mean is exp((s ln10/10)^2 / 2).
    double MeanMw() const {
        const double s = m_sigmaDb * std::log(10.0) / 10;
        return m_noiseMw + std::exp(s * s / 2) * m_meanSignal;
    }
    // Above this, P(reading <= x) is 1 to within 1e-12 (7 sigma above the strongest part).
    double TopDbm() const { return Dbm(m_noiseMw + m_maxSignal) + 7 * m_sigmaDb + 0.5; }
    double NoiseDbm() const { return Dbm(m_noiseMw); }

private:
    struct Part {
        double p, signal;
    };
    double m_noiseMw, m_sigmaDb;
    double m_meanSignal = 0, m_maxSignal = 0;
    std::vector<Part> m_parts;
};

// The expected largest of n readings of each channel: the noise floor (no reading is
// lower) plus the integral of P(max > x) = 1 - prod F_c(x)^n above it. Below the point
// where the strongest channel alone makes that product negligible the integrand is 1.
double ExpectedPeak(const std::vector<CChannelLaw>& laws, int n) {
    const double noise = laws.front().NoiseDbm();
    double top = noise;
    const CChannelLaw* pStrongest = &laws.front();
    for (const CChannelLaw& law : laws)
        if (law.TopDbm() > top) {
            top = law.TopDbm();
            pStrongest = &law;
        }
    auto all = [&](double x) {
        double g = 1;
        for (const CChannelLaw& law : laws)
            if (law.TopDbm() > x)
                g *= std::pow(law.Cdf(x), n);
        return g;
    };
    double low = top;
    while (low > noise && std::pow(pStrongest->Cdf(low), n) > 1e-12)
        low -= 1;
    low = std::max(low, noise);
    // Simpson's rule in steps of about 0.25 dB: the integrand is smooth on the scale of the
    // fading (2 dB), where the rule's error is below 0.001 dB.
    const int steps = std::max(2, 2 * static_cast<int>(std::ceil((top - low) / 0.5)));
    const double h = (top - low) / steps;
    double sum = 0;
    for (int i = 0; i <= steps; ++i) {
        const double w = i == 0 || i == steps ? 1 : i % 2 ? 4 : 2;
        sum += w * (1 - all(low + i * h));
    }
    return low + sum * h / 3;
}

// The x where the pooled law reaches q, by bisection to 1/1000 dB.
double Quantile(const std::vector<CChannelLaw>& laws, double q) {
    double lo = laws.front().NoiseDbm() - 0.001, hi = lo;
    for (const CChannelLaw& law : laws)
        hi = std::max(hi, law.TopDbm());
    auto pooled = [&](double x) {
        double f = 0;
        for (const CChannelLaw& law : laws)
            f += law.Cdf(x);
        return f / laws.size();
    };
    while (hi - lo > 0.001) {
        const double mid = (lo + hi) / 2;
        (pooled(mid) >= q ? hi : lo) = mid;
    }
    return hi;
}

} // namespace

bool TruthHasMetric(Metric metric) {
    switch (metric) {
    case Metric::Peak:
    case Metric::Mean:
    case Metric::Median:
    case Metric::P90:
    case Metric::Occupancy:
        return true;
    default:
        return false;
    }
}

double TruthAt(const CSiteField& field, double x, double y, const TruthOptions& o) {
    const std::vector<double> received = field.ReceivedMw(x, y);
    std::vector<CChannelLaw> laws;
    for (const ChannelEntry& e : ChannelTable) {
        const bool bSwept = o.swept.empty() ||
                            std::find(o.swept.begin(), o.swept.end(), e.frequency) != o.swept.end();
        if (bSwept && o.selection.Selects(e.frequency))
            laws.emplace_back(field.Contributions(received, e.frequency), field.NoiseMw(),
                              field.Model().propagation.fadingSigmaDb);
    }
    if (laws.empty())
        return kNaN;
    switch (o.metric) {
    case Metric::Peak:
        return ExpectedPeak(laws, o.recordsPerChannel);
    case Metric::Mean: {
        double mw = 0;
        for (const CChannelLaw& law : laws)
            mw += law.MeanMw();
        return Dbm(mw / laws.size());
    }
    case Metric::Median:
        return Quantile(laws, 0.5);
    case Metric::P90:
        return Quantile(laws, 0.9);
    case Metric::Occupancy: {
        double below = 0;
        for (const CChannelLaw& law : laws)
            below += law.Cdf(o.thresholdDbm - 1e-9);
        return 100 * (1 - below / laws.size());
    }
    default:
        return kNaN;
    }
}

std::vector<double> TruthGrid(const CSiteField& field, const GridSize& size,
                              const TruthOptions& options, int threads) {
    std::vector<double> values(static_cast<std::size_t>(size.columns) * size.rows, kNaN);
    auto rows = [&](int first) {
        for (int j = first; j < size.rows; j += threads)
            for (int i = 0; i < size.columns; ++i)
                values[static_cast<std::size_t>(j) * size.columns + i] = TruthAt(
                    field, field.Metres(i * size.cell), field.Metres(j * size.cell), options);
    };
    threads = std::max(1, threads);
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(rows, t);
    rows(0);
    for (std::thread& w : workers)
        w.join();
    return values;
}

} // namespace wabrin
