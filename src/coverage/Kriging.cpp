/*
 * Builds the ordinary kriging system for a set of points and answers estimates and variances at
 * nodes from it. Build fills the bordered (n+1) x (n+1) matrix, factors it once and solves for the
 * dual weights; Estimate is then one dot product with a node's covariances, while Variance solves
 * again per node with the stored factors.
 */
#include "coverage/Kriging.h"

#include <algorithm>
#include <cmath>

namespace wabrin {

bool CKrigingSystem::Build(const Variogram& v, const std::vector<KrigingPoint>& points) {
    const int n = static_cast<int>(points.size());
    const int m = n + 1;
    // Cleared first, so a failed factorization leaves Count at 0.
    m_n = 0;
    m_sill = v.sill;
    std::vector<double> k(static_cast<std::size_t>(m) * m);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double dx = points[i].x - points[j].x, dy = points[i].y - points[j].y;
            // The diagonal holds nugget plus sill; the last row and column of ones force the
            // weights to sum to 1, with 0 in the corner.
            k[i * m + j] = i == j ? v.nugget + v.sill : v.Covariance(std::sqrt(dx * dx + dy * dy));
        }
        k[i * m + n] = 1;
        k[n * m + i] = 1;
    }
    k[n * m + n] = 0;
    if (!m_lu.Factor(k, m))
        return false;
    m_dual.resize(static_cast<std::size_t>(m));
    for (int i = 0; i < n; ++i)
        m_dual[i] = points[i].value;
    m_dual[n] = 0;
    m_lu.Solve(m_dual.data());
    m_n = n;
    return true;
}

// cov must hold Count entries; the last dual entry carries the constant term.
double CKrigingSystem::Estimate(const double* cov) const {
    double s = m_dual[m_n];
    for (int i = 0; i < m_n; ++i)
        s += m_dual[i] * cov[i];
    return s;
}

// m_work is reused by each call, so calls on one object must not overlap; the clamp at 0 absorbs
// rounding.
double CKrigingSystem::Variance(const double* cov) const {
    m_work.assign(cov, cov + m_n);
    m_work.push_back(1);
    m_lu.Solve(m_work.data());
    double s = m_sill - m_work[m_n]; // minus the Lagrange multiplier
    for (int i = 0; i < m_n; ++i)
        s -= m_work[i] * cov[i];
    return std::max(s, 0.0);
}

} // namespace wabrin
