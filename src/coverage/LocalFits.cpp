/*
 * Fits the coefficients of a sample's nodal function by weighted least squares to the differences
 * between its neighbours' values and its own, with offsets measured in radii. The normal equations
 * are accumulated, given a small ridge, factored and solved in place; any failure returns all-zero
 * coefficients, so the function is the sample's value alone.
 */
#include "coverage/LocalFits.h"

#include "coverage/DenseSolve.h"

#include <cmath>

namespace wabrin {

NodalFunction FitNodalFunction(const GridSample& centre, const std::vector<GridSample>& neighbours,
                               int radius) {
    NodalFunction f;
    const int n = static_cast<int>(neighbours.size());
    if (n < 2)
        return f;
    // Six or more neighbours fit all five terms; fewer fit only the two linear ones, leaving the
    // quadratic coefficients 0.
    const int terms = n >= 6 ? 5 : 2;
    std::vector<double> ata(static_cast<std::size_t>(terms * terms));
    std::vector<double> atb(static_cast<std::size_t>(terms));
    for (const GridSample& s : neighbours) {
        const double u = double(s.x - centre.x) / radius, v = double(s.y - centre.y) / radius;
        const double d = std::sqrt(u * u + v * v);
        // At the centre the weight is unbounded and at or beyond the radius it is 0, so both are
        // skipped; e.g. radius 10 and a neighbour 5 px east give u = 0.5, d = 0.5, w = 1.
        if (d == 0 || d >= 1)
            continue;
        const double w = ((1 - d) / d) * ((1 - d) / d); // Franke-Little, in radii
        const double basis[5] = {u, v, u * u, u * v, v * v};
        const double r = s.value - centre.value;
        for (int i = 0; i < terms; ++i) {
            atb[i] += w * basis[i] * r;
            for (int j = 0; j < terms; ++j)
                ata[i * terms + j] += w * basis[i] * basis[j];
        }
    }
    // A touch of ridge keeps a nearly collinear neighbourhood (a walk along a corridor)
    // from curving wildly across it.
    double trace = 0;
    for (int i = 0; i < terms; ++i)
        trace += ata[i * terms + i];
    for (int i = 0; i < terms; ++i)
        ata[i * terms + i] += 1e-3 * trace / terms + 1e-12;
    CLuFactors lu;
    if (!lu.Factor(ata, terms))
        return f;
    lu.Solve(atb.data());
    for (int i = 0; i < terms; ++i)
        f.a[i] = atb[i];
    return f;
}

} // namespace wabrin
