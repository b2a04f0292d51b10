// Ordinary kriging over a few samples: the system of their covariances (with the nugget on
// the diagonal, as error of each reading) and the unbiasedness constraint, factored once
// and used for every node that has the same samples. The estimate is of the noise-free
// field, so it smooths the samples by what the nugget says they scatter.
#pragma once

#include "coverage/DenseSolve.h"
#include "coverage/Variogram.h"

#include <vector>

namespace wabrin {

struct KrigingPoint {
    double x = 0, y = 0, value = 0;
};

class CKrigingSystem {
public:
    // False when the system is singular (then nothing is estimated with it).
    bool Build(const Variogram& variogram, const std::vector<KrigingPoint>& points);
    // cov[i]: the covariance between the node and point i (Variogram::Covariance).
    double Estimate(const double* cov) const;
    // The kriging variance of the noise-free field at that node, at least 0.
    double Variance(const double* cov) const;
    int Count() const { return m_n; }

private:
    int m_n = 0;
    double m_sill = 0;
    CLuFactors m_lu;
    std::vector<double> m_dual; // K^-1 [values; 0]
    mutable std::vector<double> m_work;
};

} // namespace wabrin
