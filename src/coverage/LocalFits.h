// The nodal functions of the modified Shepard method: at each sample a quadratic through
// its value, fitted by weighted least squares to its nearest neighbours within the radius
// (a plane with fewer than six of them, the value alone with fewer than two).
#pragma once

#include "coverage/Grid.h"

#include <vector>

namespace wabrin {

// Q(x, y) = value + a . (u, v, u^2, uv, v^2), u and v the offsets from the sample in radii.
struct NodalFunction {
    double a[5] = {0, 0, 0, 0, 0};
};

// The neighbours to fit the sample's function to; most kNodalNeighbours (the nearest).
inline constexpr int kNodalNeighbours = 13;
NodalFunction FitNodalFunction(const GridSample& centre, const std::vector<GridSample>& neighbours,
                               int radius);

inline double EvaluateNodal(const NodalFunction& f, const GridSample& centre, double x, double y,
                            int radius) {
    const double u = (x - centre.x) / radius, v = (y - centre.y) / radius;
    return centre.value + f.a[0] * u + f.a[1] * v + f.a[2] * u * u + f.a[3] * u * v +
           f.a[4] * v * v;
}

} // namespace wabrin
