#include "coverage/MapModel.h"
#include "coverage/MapModelScratch.h"
#include "coverage/Threads.h"
#include "platform/LargePages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace wabrin {

namespace {

constexpr int kMaxTabulatedRadius = 1024;
// The nodes of a block of kBlockNodes x kBlockNodes share one kriging system: building a
// system costs what a hundred nodes' estimates do.
constexpr int kBlockNodes = 8;
constexpr int kVariogramBins = 12;
constexpr int kExtraId = -2; // NextPoint's position without a reading

double FrankeLittle(std::int64_t d2, int radius) {
    const double d = std::sqrt(static_cast<double>(d2));
    const double w = (radius - d) / (radius * d);
    return w * w;
}

} // namespace

CMapModel::CMapModel(GridSize size, int radius, MapModelOptions options)
    : m_size(size), m_nRadius(std::max(radius, 1)), m_nRadius2(std::int64_t{m_nRadius} * m_nRadius),
      m_options(options) {
    m_size.cell = std::max(m_size.cell, 1);
    m_size.columns = std::max(m_size.columns, 0);
    m_size.rows = std::max(m_size.rows, 0);
    m_method = options.method.value_or(MapMethod::Shepard);
    SetSamples({});
}

const std::vector<double>& CMapModel::Values() const {
    return m_pShepard ? m_pShepard->Values() : m_values;
}

const MethodScore& CMapModel::ScoreOf(MapMethod method) const {
    return m_scores[static_cast<std::size_t>(method)];
}

void CMapModel::Gather(int x, int y, int skip, std::vector<Neighbour>& out) const {
    out.clear();
    m_index.ForEachNear(x, y, m_nRadius, [&](int id) {
        if (id == skip || !m_live[id])
            return;
        const std::int64_t dx = m_samples[id].x - std::int64_t{x};
        const std::int64_t dy = m_samples[id].y - std::int64_t{y};
        const std::int64_t d2 = dx * dx + dy * dy;
        if (d2 < m_nRadius2)
            out.push_back({id, d2});
    });
}

double CMapModel::Field::Cov(std::int64_t d2) const {
    if (d2 >= 0 && static_cast<std::size_t>(d2) < covTable.size())
        return covTable[static_cast<std::size_t>(d2)];
    return variogram.Covariance(std::sqrt(static_cast<double>(d2)));
}

double CMapModel::ModelValue(int x, int y, double residual,
                             const std::vector<Neighbour>& near) const {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Neighbour& n : near) {
        lo = std::min(lo, m_samples[n.id].value);
        hi = std::max(hi, m_samples[n.id].value);
    }
    return ModelValue(x, y, residual, lo, hi);
}

double CMapModel::ModelValue(int x, int y, double residual, double lo, double hi) const {
    // A fitted source may stand off the walk; beyond the readings near a node its level is
    // extrapolation, so a node stays within kBound of them.
    constexpr double kBound = 10;
    return std::clamp(m_trend.At(x, y) + residual, lo - kBound, hi + kBound);
}

double CMapModel::ShepardAt(const std::vector<Neighbour>& near) const {
    double exact = 0, sumW = 0, sumWV = 0;
    int exactCount = 0;
    for (const Neighbour& n : near) {
        const double v = m_samples[n.id].value;
        if (n.d2 == 0) {
            exact += v;
            ++exactCount;
            continue;
        }
        const double w = FrankeLittle(n.d2, m_nRadius);
        sumW += w;
        sumWV += w * v;
    }
    if (exactCount)
        return exact / exactCount;
    return sumW > 0 ? sumWV / sumW : kNoValue;
}

NodalFunction CMapModel::FitAt(int id, int skip, int* uses) const {
    std::vector<Neighbour> near;
    Gather(m_samples[id].x, m_samples[id].y, skip, near);
    // Only the nearest kNodalNeighbours at a distance (and one more for `uses`; those on
    // the sample itself are passed over) are fitted to: order just those.
    const auto zeros =
        std::count_if(near.begin(), near.end(), [](const Neighbour& n) { return n.d2 == 0; });
    const auto ordered = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(near.size()),
                                                  zeros + kNodalNeighbours + 1);
    std::partial_sort(near.begin(), near.begin() + ordered, near.end(),
                      [](const Neighbour& a, const Neighbour& b) {
                          return std::pair(a.d2, a.id) < std::pair(b.d2, b.id);
                      });
    std::vector<GridSample> fit;
    int used = 0;
    for (std::ptrdiff_t k = 0; k < ordered && used <= kNodalNeighbours; ++k) {
        const Neighbour& n = near[static_cast<std::size_t>(k)];
        if (n.id == id || n.d2 == 0)
            continue;
        if (uses)
            uses[used] = n.id;
        if (used++ < kNodalNeighbours)
            fit.push_back(m_samples[n.id]);
    }
    if (uses)
        std::fill(uses + std::min(used, kNodalUses), uses + kNodalUses, -1);
    return FitNodalFunction(m_samples[id], fit, m_nRadius);
}

void CMapModel::FitNodals() {
    const std::size_t n = m_samples.size();
    m_nodal.assign(n, NodalFunction{});
    m_nodalUses.assign(n * kNodalUses, -1);
    ForEachSample([this](std::size_t k, Scratch&) {
        if (m_live[k])
            m_nodal[k] = FitAt(static_cast<int>(k), -1, &m_nodalUses[k * kNodalUses]);
    });
}

void CMapModel::RefitNodal(int id) {
    m_nodal[id] = FitAt(id, -1, &m_nodalUses[static_cast<std::size_t>(id) * kNodalUses]);
}

const NodalFunction& CMapModel::NodalWithout(int id, int skip, NodalFunction& refit) const {
    if (static_cast<std::size_t>(id) >= m_nodal.size()) {
        refit = FitAt(id, skip);
        return refit;
    }
    // A sample's function changes without `skip` only when skip is one it was fitted to;
    // then its neighbours are the others it was fitted to and the next nearest.
    const int* uses = &m_nodalUses[static_cast<std::size_t>(id) * kNodalUses];
    if (skip < 0 || std::find(uses, uses + kNodalNeighbours, skip) == uses + kNodalNeighbours)
        return m_nodal[id];
    std::vector<GridSample> fit;
    for (int k = 0; k < kNodalUses && uses[k] >= 0; ++k)
        if (uses[k] != skip)
            fit.push_back(m_samples[uses[k]]);
    refit = FitNodalFunction(m_samples[id], fit, m_nRadius);
    return refit;
}

double CMapModel::QuadraticAt(int x, int y, const std::vector<Neighbour>& near, int skip) const {
    double exact = 0, sumW = 0, sumWV = 0;
    int exactCount = 0;
    for (const Neighbour& n : near) {
        const GridSample& s = m_samples[n.id];
        if (n.d2 == 0) {
            exact += s.value;
            ++exactCount;
            continue;
        }
        NodalFunction refit;
        const NodalFunction& f = NodalWithout(n.id, skip, refit);
        const double w = FrankeLittle(n.d2, m_nRadius);
        sumW += w;
        sumWV += w * EvaluateNodal(f, s, x, y, m_nRadius);
    }
    if (exactCount)
        return exact / exactCount;
    return sumW > 0 ? sumWV / sumW : kNoValue;
}

bool CMapModel::KrigingAt(const Field& field, const double* offsets, int x, int y,
                          std::vector<Neighbour>& near, Scratch& s, double* value, double* variance,
                          const GridSample* extra) const {
    s.chosen.assign(near.begin(), near.end());
    if (extra) {
        const std::int64_t dx = extra->x - std::int64_t{x}, dy = extra->y - std::int64_t{y};
        s.chosen.push_back({kExtraId, dx * dx + dy * dy});
    }
    if (s.chosen.empty())
        return false;
    const auto closer = [](const Neighbour& a, const Neighbour& b) {
        return std::pair(a.d2, a.id) < std::pair(b.d2, b.id);
    };
    if (static_cast<int>(s.chosen.size()) > kKrigingNeighbours) {
        std::nth_element(s.chosen.begin(), s.chosen.begin() + kKrigingNeighbours, s.chosen.end(),
                         closer);
        s.chosen.resize(kKrigingNeighbours);
    }
    std::sort(s.chosen.begin(), s.chosen.end(),
              [](const Neighbour& a, const Neighbour& b) { return a.id < b.id; });
    s.key.clear();
    for (const Neighbour& n : s.chosen)
        s.key.push_back(n.id);
    if (extra || !s.bSystem || s.key != s.systemKey || s.systemField != &field ||
        s.systemOffsets != offsets) {
        s.points.clear();
        for (const Neighbour& n : s.chosen) {
            const GridSample& p = n.id == kExtraId ? *extra : m_samples[n.id];
            const double v = n.id == kExtraId ? 0.0 : p.value - (offsets ? offsets[n.id] : 0.0);
            s.points.push_back({double(p.x), double(p.y), v});
        }
        const bool bBuilt = s.system.Build(field.variogram, s.points);
        // A system with a position without reading serves that node alone.
        s.bSystem = bBuilt && !extra;
        s.systemKey = s.key;
        s.systemField = &field;
        s.systemOffsets = offsets;
        if (!bBuilt)
            return false;
    }
    s.cov.clear();
    for (const Neighbour& n : s.chosen)
        s.cov.push_back(field.Cov(n.d2));
    if (value)
        *value = s.system.Estimate(s.cov.data());
    if (variance)
        *variance = s.system.Variance(s.cov.data());
    return true;
}

double CMapModel::Predict(MapMethod method, int x, int y, int skip) const {
    Scratch s;
    Gather(x, y, skip, s.near);
    if (s.near.empty())
        return kNoValue;
    switch (method) {
    case MapMethod::Shepard:
        return ShepardAt(s.near);
    case MapMethod::Quadratic:
        return QuadraticAt(x, y, s.near, skip);
    case MapMethod::Kriging: {
        double v = kNoValue;
        if (!KrigingAt(m_raw, nullptr, x, y, s.near, s, &v, nullptr))
            return ShepardAt(s.near);
        return v;
    }
    case MapMethod::Model: {
        double r = 0;
        if (!KrigingAt(m_residual, m_trendAt.data(), x, y, s.near, s, &r, nullptr))
            return ShepardAt(s.near);
        return ModelValue(x, y, r, s.near);
    }
    }
    return kNoValue;
}

void CMapModel::FitField(Field& field, const std::vector<GridSample>& live) {
    // Kriging at a node pairs samples up to twice the radius apart.
    const double reach = 2.0 * m_nRadius;
    field.variogram =
        wabrin::FitVariogram(EmpiricalSemivariogram(live, reach, kVariogramBins), live, reach);
    field.covTable.clear();
    if (m_nRadius <= kMaxTabulatedRadius) {
        // A block's samples lie up to R and twice its reach from its nodes.
        const std::int64_t reach = m_nRadius + 2 * BlockReach();
        field.covTable.resize(static_cast<std::size_t>(reach * reach));
        for (std::int64_t d2 = 0; d2 < reach * reach; ++d2)
            field.covTable[static_cast<std::size_t>(d2)] =
                field.variogram.Covariance(std::sqrt(static_cast<double>(d2)));
    }
}

void CMapModel::FitVariogram() {
    std::vector<GridSample> live;
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        if (m_live[k])
            live.push_back(m_samples[k]);
    FitField(m_raw, live);
    m_trend = FitSourceTrend(live, m_nRadius, m_pWalls);
    m_trendAt.assign(m_samples.size(), 0.0);
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        m_trendAt[k] = m_trend.At(m_samples[k].x, m_samples[k].y);
    std::vector<GridSample> residuals;
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        if (m_live[k])
            residuals.push_back(
                {m_samples[k].x, m_samples[k].y, m_samples[k].value - m_trendAt[k]});
    FitField(m_residual, residuals);
}

void CMapModel::ScoreModel(bool bMovePlaces, std::vector<double>& predicted,
                           std::vector<double>& variance) const {
    // Ten folds: each sample's trend is fitted without it (and a tenth of the others), so
    // the score counts what the sources take from the sample they predict; refitting
    // without each sample alone would cost a fit per sample.
    constexpr int kFolds = 10;
    predicted.assign(m_samples.size(), kNoValue);
    variance.assign(m_samples.size(), m_residual.variogram.sill);
    std::vector<int> live;
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        if (m_live[k])
            live.push_back(static_cast<int>(k));
    const int folds = std::min<int>(kFolds, static_cast<int>(live.size()));
    // A fold predicts only its own samples: the folds run on every core.
    const auto fold = [&](int f, Scratch& s, std::vector<double>& offsets) {
        bool bAnyScored = false;
        for (std::size_t j = f; j < live.size() && !bAnyScored; j += folds)
            bAnyScored = m_scored[live[j]] != 0;
        if (!bAnyScored)
            return;
        std::vector<GridSample> kept;
        for (std::size_t j = 0; j < live.size(); ++j)
            if (static_cast<int>(j % folds) != f)
                kept.push_back(m_samples[live[j]]);
        const SourceTrend trend = RefitSourceTrend(m_trend, kept, bMovePlaces);
        for (int k : live)
            offsets[k] = trend.At(m_samples[k].x, m_samples[k].y);
        s.bSystem = false;
        for (std::size_t j = f; j < live.size(); j += folds) {
            const int k = live[j];
            if (!m_scored[k])
                continue;
            const GridSample& p = m_samples[k];
            Gather(p.x, p.y, k, s.near);
            if (s.near.empty())
                continue;
            double r = 0, v = m_residual.variogram.sill;
            if (!KrigingAt(m_residual, offsets.data(), p.x, p.y, s.near, s, &r, &v))
                r = 0;
            predicted[k] = offsets[k] + r;
            variance[k] = v;
        }
        s.bSystem = false;
    };
    const int threads = ThreadsFor(folds);
    RunOnThreads(threads, [&](int t) {
        Scratch s;
        std::vector<double> offsets(m_samples.size());
        for (int f = t; f < folds; f += threads)
            fold(f, s, offsets);
    });
}

void CMapModel::ForEachSample(const std::function<void(std::size_t, Scratch&)>& f) const {
    const std::size_t n = m_samples.size();
    const int threads = ThreadsFor(static_cast<int>(std::min<std::size_t>(n, 1 << 20)));
    const auto begin = [&](int t) { return n * static_cast<std::size_t>(t) / threads; };
    RunOnThreads(threads, [&](int t) {
        Scratch s;
        for (std::size_t k = begin(t); k < begin(t + 1); ++k)
            f(k, s);
    });
}

void CMapModel::Score() {
    constexpr std::size_t kCount = std::size(kMapMethods);
    double sum2[kCount] = {}, sumZ2[kCount] = {};
    std::size_t n = 0;
    std::vector<double> z2[kCount];
    for (auto& z : z2)
        z.assign(m_samples.size(), -1.0);
    // Which samples are predicted: every live one, or of a large survey mostScored of them
    // evenly along the walk (in id order), so that the scores' cost stops growing with the
    // survey while their standard errors stay small (docs/maps.md).
    m_scored.assign(m_samples.size(), 0);
    {
        std::vector<std::size_t> live;
        for (std::size_t k = 0; k < m_samples.size(); ++k)
            if (m_live[k])
                live.push_back(k);
        const std::size_t most = std::max<std::size_t>(m_options.mostScored, 1);
        if (live.size() <= most) {
            for (std::size_t k : live)
                m_scored[k] = 1;
        } else {
            for (std::size_t i = 0; i < most; ++i)
                m_scored[live[(2 * i + 1) * live.size() / (2 * most)]] = 1;
        }
    }
    std::vector<double> modelPredicted, modelVariance;
    ScoreModel(false, modelPredicted, modelVariance);
    constexpr auto kModel = static_cast<std::size_t>(MapMethod::Model);
    // Each sample's predictions, on every core; summed below in the samples' order.
    std::vector<double> predictions(m_samples.size() * kCount, kNoValue);
    std::vector<double> variances(m_samples.size(), -1.0);
    ForEachSample([&](std::size_t k, Scratch& s) {
        if (!m_scored[k])
            return;
        const GridSample& p = m_samples[k];
        Gather(p.x, p.y, static_cast<int>(k), s.near);
        if (s.near.empty())
            return;
        double* predicted = &predictions[k * kCount];
        predicted[0] = ShepardAt(s.near);
        predicted[1] = QuadraticAt(p.x, p.y, s.near, static_cast<int>(k));
        double variance = m_raw.variogram.sill;
        if (!KrigingAt(m_raw, nullptr, p.x, p.y, s.near, s, &predicted[2], &variance))
            predicted[2] = predicted[0];
        predicted[kModel] = modelPredicted[k];
        variances[k] = variance;
    });
    for (std::size_t k = 0; k < m_samples.size(); ++k) {
        if (variances[k] < 0)
            continue;
        const GridSample& p = m_samples[k];
        for (std::size_t m = 0; m < kCount; ++m) {
            // The variance of the left-out reading itself: the field's and the reading's
            // own, of the field the method kriges.
            const bool bModel = m == kModel;
            const double readingVariance =
                std::max(bModel ? modelVariance[k] + m_residual.variogram.nugget
                                : variances[k] + m_raw.variogram.nugget,
                         1e-12);
            const double e = predictions[k * kCount + m] - p.value;
            sum2[m] += e * e;
            sumZ2[m] += e * e / readingVariance;
            z2[m][k] = e * e / readingVariance;
        }
        ++n;
    }
    m_scores.clear();
    for (std::size_t m = 0; m < kCount; ++m)
        m_scores.push_back({kMapMethods[m], n ? std::sqrt(sum2[m] / n) : 0.0, n});
    if (!m_options.method) {
        // The reference: with the plan's walls the fitted sources and their walls (the
        // multi-wall model, indoor propagation as the trade predicts it), else kriging (the
        // best linear estimate under the survey's own variogram). Another method is taken
        // only when its squared errors are lower point by point by more than twice the
        // standard error of their mean difference (a one-sided test at about 2 %; then the
        // lowest RMSE of those): on a few dozen points the RMSEs alone are too close to
        // tell apart, and picking the lowest picked methods that missed the truth by far.
        // With fewer points to leave out nothing can be told apart and a variogram not
        // fitted: local Shepard shows the readings themselves.
        constexpr std::size_t kLeastToChoose = 10;
        constexpr double kMargin = 2;
        const MapMethod reference =
            m_pWalls && !m_pWalls->Empty() ? MapMethod::Model : MapMethod::Kriging;
        const auto kReference = static_cast<std::size_t>(reference);
        m_method = n >= kLeastToChoose ? reference : MapMethod::Shepard;
        for (std::size_t m = 0; n >= kLeastToChoose && m < kCount; ++m) {
            double sumD = 0, sumD2 = 0;
            for (std::size_t k = 0; k < m_samples.size(); ++k) {
                if (variances[k] < 0)
                    continue;
                const double em = predictions[k * kCount + m] - m_samples[k].value;
                const double ek = predictions[k * kCount + kReference] - m_samples[k].value;
                const double d = em * em - ek * ek;
                sumD += d;
                sumD2 += d * d;
            }
            const double mean = sumD / n;
            const double se = std::sqrt(std::max(sumD2 / n - mean * mean, 0.0) / (n - 1));
            if (mean < -kMargin * se && m_scores[m].rmseDb < ScoreOf(m_method).rmseDb)
                m_method = kMapMethods[m];
        }
    }
    const auto chosen = static_cast<std::size_t>(m_method);
    if (m_method == MapMethod::Model && n) {
        // What the uncertainty is scaled by: the errors of sources fitted without the
        // sample's fold, their places moved too. The places were chosen with every
        // reading, so errors with the places kept understate the trend's own error (and
        // the map's uncertainty with them); for choosing the method they serve, as the
        // bench shows (docs/maps.md).
        std::vector<double> moved, movedVariance;
        ScoreModel(true, moved, movedVariance);
        sumZ2[chosen] = 0;
        for (std::size_t k = 0; k < m_samples.size(); ++k) {
            if (z2[chosen][k] < 0)
                continue;
            const double e = moved[k] - m_samples[k].value;
            z2[chosen][k] = e * e / std::max(movedVariance[k] + m_residual.variogram.nugget, 1e-12);
            sumZ2[chosen] += z2[chosen][k];
        }
    }
    // Scaled so that the standardised leave-one-out errors have a mean square of 1, or,
    // where their tail is heavier than a normal law's, so that 95 % of them lie within 2.
    m_calibration = 1.0;
    if (n) {
        std::vector<double> z;
        for (double v : z2[chosen])
            if (v >= 0)
                z.push_back(std::sqrt(v));
        std::sort(z.begin(), z.end());
        const std::size_t rank = (95 * z.size() + 99) / 100; // nearest rank
        m_calibration = std::max(std::sqrt(sumZ2[chosen] / n), z[rank - 1] / 2);
    }
    m_looZ2 = std::move(z2[chosen]);
}

double CMapModel::LocalScale2(const std::vector<Neighbour>& near) const {
    // kPrior samples' worth of the survey's own figure, so that one lucky or unlucky
    // neighbour does not decide a node alone.
    constexpr double kPrior = 2.0;
    const double global = m_calibration * m_calibration;
    double sumW = kPrior, sum = kPrior * global;
    for (const Neighbour& n : near) {
        const double z2 = static_cast<std::size_t>(n.id) < m_looZ2.size() ? m_looZ2[n.id] : -1;
        if (z2 < 0)
            continue;
        const double t = 1.0 - static_cast<double>(n.d2) / static_cast<double>(m_nRadius2);
        const double w = t * t; // biweight: smooth, 1 on the sample, 0 at the radius
        sumW += w;
        sum += w * z2;
    }
    return sum / sumW;
}

double CMapModel::UncertaintyOf(double variance, const std::vector<Neighbour>& near) const {
    return std::sqrt(LocalScale2(near) * (variance + ActiveField().variogram.nugget));
}

int CMapModel::BlockReach() const {
    // From a block's centre to its farthest node.
    const double half = (kBlockNodes - 1) * m_size.cell / 2.0;
    return static_cast<int>(std::ceil(std::sqrt(2.0) * half)) + 1;
}

int CMapModel::Reach() const {
    // A block's kriging system takes samples within R and its reach of the block's centre,
    // so a sample changes the systems of the blocks whose centre is that near, and their
    // nodes lie a reach farther. A quadratic reaches the nodes within R of the samples
    // within R it refits.
    const int kriging = m_nRadius + 2 * BlockReach(); // and the model, which kriges too
    if (m_method == MapMethod::Quadratic)
        return m_options.bUncertainty ? std::max(2 * m_nRadius, kriging) : 2 * m_nRadius;
    return kriging;
}

void CMapModel::EvaluateRows(int colBegin, int colEnd, int rowBegin, int rowEnd, Scratch& s) {
    const bool bValues = m_method != MapMethod::Shepard;
    const bool bSigma = m_options.bUncertainty;
    const bool bModel = m_method == MapMethod::Model;
    const bool bSystem = m_method == MapMethod::Kriging || bModel || bSigma;
    const Field& field = ActiveField();
    // The covariances of the chosen samples with the node at (x, y), into s.cov.
    const auto covariancesAt = [&](int x, int y) {
        s.cov.clear();
        for (const Neighbour& n : s.chosen) {
            const std::int64_t dx = m_samples[n.id].x - std::int64_t{x};
            const std::int64_t dy = m_samples[n.id].y - std::int64_t{y};
            s.cov.push_back(field.Cov(dx * dx + dy * dy));
        }
    };
    const double* offsets = ActiveOffsets();
    const int cell = m_size.cell;
    const int reach = m_nRadius + BlockReach();
    const std::int64_t reach2 = std::int64_t{reach} * reach;
    const auto closer = [](const Neighbour& a, const Neighbour& b) {
        return std::pair(a.d2, a.id) < std::pair(b.d2, b.id);
    };
    for (int bj = rowBegin / kBlockNodes; bj * kBlockNodes < rowEnd; ++bj)
        for (int bi = colBegin / kBlockNodes; bi * kBlockNodes < colEnd; ++bi) {
            const int i0 = bi * kBlockNodes, j0 = bj * kBlockNodes;
            const int cx = (2 * i0 + kBlockNodes - 1) * cell / 2;
            const int cy = (2 * j0 + kBlockNodes - 1) * cell / 2;
            // Every sample within R of a node of the block.
            s.block.clear();
            m_index.ForEachNear(cx, cy, reach, [&](int id) {
                if (!m_live[id])
                    return;
                const std::int64_t dx = m_samples[id].x - std::int64_t{cx};
                const std::int64_t dy = m_samples[id].y - std::int64_t{cy};
                if (dx * dx + dy * dy < reach2)
                    s.block.push_back({id, dx * dx + dy * dy});
            });
            // One kriging system for the block: its nearest samples to the centre.
            bool bHaveSystem = false;
            if (bSystem && !s.block.empty()) {
                s.chosen = s.block;
                if (static_cast<int>(s.chosen.size()) > kKrigingNeighbours) {
                    std::nth_element(s.chosen.begin(), s.chosen.begin() + kKrigingNeighbours,
                                     s.chosen.end(), closer);
                    s.chosen.resize(kKrigingNeighbours);
                }
                std::sort(s.chosen.begin(), s.chosen.end(), closer);
                s.points.clear();
                for (const Neighbour& n : s.chosen)
                    s.points.push_back({double(m_samples[n.id].x), double(m_samples[n.id].y),
                                        m_samples[n.id].value - (offsets ? offsets[n.id] : 0.0)});
                bHaveSystem = s.system.Build(field.variogram, s.points);
            }
            // Kriging's and the model's values need of the samples within R of a node only
            // whether there is one and their lowest and highest readings. Those within R
            // less the block's reach of its centre are within R of every node of it; only
            // the others are looked at node by node.
            const bool bBoundsOnly = !bSigma && (m_method == MapMethod::Kriging || bModel);
            double innerLo = std::numeric_limits<double>::infinity(), innerHi = -innerLo;
            bool bInner = false;
            if (bBoundsOnly) {
                const std::int64_t inner = std::max(0, m_nRadius - BlockReach());
                s.ring.clear();
                for (const Neighbour& n : s.block) {
                    if (n.d2 < inner * inner) {
                        bInner = true;
                        innerLo = std::min(innerLo, m_samples[n.id].value);
                        innerHi = std::max(innerHi, m_samples[n.id].value);
                    } else {
                        s.ring.push_back(n);
                    }
                }
            }
            for (int j = std::max(j0, rowBegin); j < std::min(j0 + kBlockNodes, rowEnd); ++j)
                for (int i = std::max(i0, colBegin); i < std::min(i0 + kBlockNodes, colEnd); ++i) {
                    const std::size_t k = static_cast<std::size_t>(j) * m_size.columns + i;
                    const int x = i * cell, y = j * cell;
                    if (bBoundsOnly) {
                        double lo = innerLo, hi = innerHi;
                        bool bAny = bInner;
                        for (const Neighbour& n : s.ring) {
                            if (bAny && !bModel)
                                break;
                            const std::int64_t dx = m_samples[n.id].x - std::int64_t{x};
                            const std::int64_t dy = m_samples[n.id].y - std::int64_t{y};
                            if (dx * dx + dy * dy < m_nRadius2) {
                                bAny = true;
                                lo = std::min(lo, m_samples[n.id].value);
                                hi = std::max(hi, m_samples[n.id].value);
                            }
                        }
                        if (!bAny) {
                            m_values[k] = kNoValue;
                            continue;
                        }
                        if (bHaveSystem) {
                            covariancesAt(x, y);
                            const double estimate = s.system.Estimate(s.cov.data());
                            m_values[k] = bModel ? ModelValue(x, y, estimate, lo, hi) : estimate;
                            continue;
                        }
                        // Without a system: local Shepard, from every sample within R below.
                    }
                    // Kriging's values need only know that a sample is near.
                    const bool bAnyWillDo = m_method == MapMethod::Kriging && !bSigma;
                    s.near.clear();
                    for (const Neighbour& n : s.block) {
                        const std::int64_t dx = m_samples[n.id].x - std::int64_t{x};
                        const std::int64_t dy = m_samples[n.id].y - std::int64_t{y};
                        if (dx * dx + dy * dy < m_nRadius2) {
                            s.near.push_back({n.id, dx * dx + dy * dy});
                            if (bAnyWillDo)
                                break;
                        }
                    }
                    if (s.near.empty()) {
                        if (bValues)
                            m_values[k] = kNoValue;
                        if (bSigma)
                            m_sigma[k] = kNoValue;
                        continue;
                    }
                    double value = kNoValue, variance = field.variogram.sill;
                    if (m_method == MapMethod::Quadratic)
                        value = QuadraticAt(x, y, s.near, -1);
                    if (bHaveSystem) {
                        covariancesAt(x, y);
                        if (m_method == MapMethod::Kriging)
                            value = s.system.Estimate(s.cov.data());
                        else if (bModel)
                            value = ModelValue(x, y, s.system.Estimate(s.cov.data()), s.near);
                        if (bSigma)
                            variance = s.system.Variance(s.cov.data());
                    } else if (m_method == MapMethod::Kriging || bModel) {
                        value = ShepardAt(s.near);
                    }
                    if (bValues)
                        m_values[k] = value;
                    if (bSigma)
                        m_sigma[k] = UncertaintyOf(variance, s.near);
                }
        }
}

void CMapModel::EvaluateAll() {
    if (m_method == MapMethod::Shepard && !m_options.bUncertainty)
        return;
    // Bands of whole blocks, one per core.
    const int blocks = (m_size.rows + kBlockNodes - 1) / kBlockNodes;
    const int threads = ThreadsFor(blocks);
    const auto band = [&](int t) {
        return std::min(m_size.rows, blocks * t / threads * kBlockNodes);
    };
    RunOnThreads(threads, [&](int t) {
        Scratch s;
        EvaluateRows(0, m_size.columns, band(t), band(t + 1), s);
    });
}

void CMapModel::SetSamples(const std::vector<GridSample>& samples) {
    m_samples = samples;
    m_live.assign(samples.size(), true);
    m_nLive = static_cast<int>(samples.size());
    m_index.Reset(m_nRadius, m_size.columns * m_size.cell + 1, m_size.rows * m_size.cell + 1);
    for (std::size_t k = 0; k < samples.size(); ++k)
        m_index.Insert(static_cast<int>(k), samples[k].x, samples[k].y);
    FitVariogram();
    FitNodals();
    Score();
    if (m_method != MapMethod::Quadratic) {
        m_nodal = {};
        m_nodalUses = {};
    }
    const std::size_t nodes = static_cast<std::size_t>(m_size.columns) * m_size.rows;
    m_pShepard.reset();
    m_values.clear();
    if (m_method == MapMethod::Shepard) {
        m_pShepard = std::make_unique<CCoverageGrid>(m_size, m_nRadius);
        m_pShepard->SetSamples(samples);
    } else {
        AssignOnLargePages(m_values, nodes, kNoValue);
    }
    m_sigma.clear();
    if (m_options.bUncertainty)
        AssignOnLargePages(m_sigma, nodes, kNoValue);
    EvaluateAll();
}

void CMapModel::RefitNear(int x, int y) {
    if (m_method != MapMethod::Quadratic)
        return;
    std::vector<Neighbour> near;
    Gather(x, y, -1, near);
    for (const Neighbour& n : near)
        RefitNodal(n.id);
}

void CMapModel::UpdateNodes(int x, int y) {
    if (m_method == MapMethod::Shepard && !m_options.bUncertainty)
        return;
    const int cell = m_size.cell, reach = Reach();
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // Whole blocks, so that each keeps the system a full computation gives it.
    const int c0 = std::max(0, floorDiv(floorDiv(x - reach, cell), kBlockNodes) * kBlockNodes);
    const int r0 = std::max(0, floorDiv(floorDiv(y - reach, cell), kBlockNodes) * kBlockNodes);
    const int c1 =
        std::min(m_size.columns, (floorDiv(x + reach, cell) / kBlockNodes + 1) * kBlockNodes);
    const int r1 =
        std::min(m_size.rows, (floorDiv(y + reach, cell) / kBlockNodes + 1) * kBlockNodes);
    if (c0 >= c1 || r0 >= r1)
        return;
    Scratch s;
    EvaluateRows(c0, c1, r0, r1, s);
}

int CMapModel::AddSample(const GridSample& sample) {
    const int id = static_cast<int>(m_samples.size());
    m_samples.push_back(sample);
    m_live.push_back(true);
    ++m_nLive;
    m_index.Insert(id, sample.x, sample.y);
    m_trendAt.push_back(m_trend.At(sample.x, sample.y));
    if (m_pShepard)
        m_pShepard->AddSample(sample);
    if (m_method == MapMethod::Quadratic) {
        m_nodal.emplace_back();
        m_nodalUses.resize(m_nodalUses.size() + kNodalUses, -1);
        RefitNear(sample.x, sample.y);
    }
    UpdateNodes(sample.x, sample.y);
    return id;
}

void CMapModel::RemoveSample(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= m_samples.size() || !m_live[id])
        return;
    m_live[id] = false;
    --m_nLive;
    const GridSample gone = m_samples[id];
    m_index.Erase(id, gone.x, gone.y);
    if (m_pShepard)
        m_pShepard->RemoveSample(id);
    RefitNear(gone.x, gone.y);
    UpdateNodes(gone.x, gone.y);
}

} // namespace wabrin
