// Small dense linear systems (a dozen or two unknowns): the kriging systems and the local
// least-squares fits of the map's methods. LU with partial pivoting, factored once and
// solved for many right-hand sides.
#pragma once

#include <vector>

namespace wabrin {

class CLuFactors {
public:
    // a: n x n, row-major. False when the matrix is singular (a pivot below tolerance
    // relative to the largest entry).
    bool Factor(const std::vector<double>& a, int n);
    // b: n values, replaced by the solution.
    void Solve(double* b) const;
    int Size() const { return m_n; }

private:
    int m_n = 0;
    std::vector<double> m_lu;
    std::vector<int> m_pivot;
};

} // namespace wabrin
