/*
 * Factors a square matrix in place into a unit lower and an upper triangle, recording each row
 * swap in m_pivot. Solve must follow a successful Factor: it replays the swaps on b, then
 * substitutes forward through L and back through U.
 */
#include "coverage/DenseSolve.h"

#include <cmath>
#include <utility>

namespace wabrin {

bool CLuFactors::Factor(const std::vector<double>& a, int n) {
    m_n = n;
    m_lu = a;
    m_pivot.resize(static_cast<std::size_t>(n));
    double largest = 0;
    for (double v : a)
        largest = std::max(largest, std::fabs(v));
    // The tolerance scales with the largest entry; an all-zero matrix uses 1, so its first pivot
    // fails.
    const double tiny = 1e-12 * (largest > 0 ? largest : 1.0);
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(m_lu[i * n + k]) > std::fabs(m_lu[p * n + k]))
                p = i;
        if (std::fabs(m_lu[p * n + k]) <= tiny)
            return false;
        m_pivot[k] = p;
        // Whole rows swap, including multipliers already stored left of column k, so L stays in
        // the permuted order.
        if (p != k)
            for (int j = 0; j < n; ++j)
                std::swap(m_lu[k * n + j], m_lu[p * n + j]);
        const double inv = 1.0 / m_lu[k * n + k];
        for (int i = k + 1; i < n; ++i) {
            double& l = m_lu[i * n + k];
            l *= inv;
            if (l == 0)
                continue;
            for (int j = k + 1; j < n; ++j)
                m_lu[i * n + j] -= l * m_lu[k * n + j];
        }
    }
    return true;
}

void CLuFactors::Solve(double* b) const {
    const int n = m_n;
    // Swaps are replayed in the order Factor made them, since each was chosen after the earlier
    // ones.
    for (int k = 0; k < n; ++k)
        if (m_pivot[k] != k)
            std::swap(b[k], b[m_pivot[k]]);
    // L's diagonal is 1 and not stored, so forward substitution divides by nothing.
    for (int i = 1; i < n; ++i) {
        double s = b[i];
        for (int j = 0; j < i; ++j)
            s -= m_lu[i * n + j] * b[j];
        b[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j)
            s -= m_lu[i * n + j] * b[j];
        b[i] = s / m_lu[i * n + i];
    }
}

} // namespace wabrin
