#include "coverage/ColourView.h"

#include <algorithm>
#include <cmath>

namespace wabrin {
namespace {

// Where a view coordinate falls among the nodes of one axis.
struct AxisStep {
    int lower;   // node at or before it, -1 when it lies before the first
    int upper;   // lower + 1, or lower itself when it lies on lower
    double frac; // from lower toward upper
    int nearest; // nearest node, -1 when off the grid
    bool bBoth;  // lower and upper are both on the grid
};

std::vector<AxisStep> AxisSteps(double origin, double step, int pixels, int cell, int nodes) {
    std::vector<AxisStep> steps(static_cast<std::size_t>(std::max(pixels, 0)));
    for (int p = 0; p < pixels; ++p) {
        const double u = (origin + p * step) / cell;
        const double fl = std::floor(u);
        AxisStep& s = steps[p];
        s.lower = fl < -1 ? -1 : (fl > nodes ? nodes : static_cast<int>(fl));
        s.frac = u - fl;
        s.upper = s.frac == 0 ? s.lower : s.lower + 1;
        s.bBoth = s.lower >= 0 && s.upper < nodes;
        const double r = std::floor(u + 0.5);
        s.nearest = (r >= 0 && r < nodes) ? static_cast<int>(r) : -1;
    }
    return steps;
}

} // namespace

void ColourView(const std::vector<double>& values, const GridSize& size,
                const CColourScale& scale, const ViewWindow& view, std::uint32_t* pixels,
                std::size_t stride) {
    const std::vector<AxisStep> xs =
        AxisSteps(view.left, view.planPerPixel, view.width, size.cell, size.columns);
    const std::vector<AxisStep> ys =
        AxisSteps(view.top, view.planPerPixel, view.height, size.cell, size.rows);
    const std::size_t columns = static_cast<std::size_t>(size.columns);
    for (int py = 0; py < view.height; ++py) {
        std::uint32_t* out = pixels + static_cast<std::size_t>(py) * stride;
        const AxisStep& y = ys[py];
        if (y.nearest < 0 && !y.bBoth) {
            std::fill(out, out + view.width, 0u);
            continue;
        }
        const double* row0 = y.bBoth ? values.data() + y.lower * columns : nullptr;
        const double* row1 = y.bBoth ? values.data() + y.upper * columns : nullptr;
        const double* rowN = y.nearest >= 0 ? values.data() + y.nearest * columns : nullptr;
        for (int px = 0; px < view.width; ++px) {
            const AxisStep& x = xs[px];
            double v = NAN;
            if (x.bBoth && row0) {
                const double a = row0[x.lower], b = row0[x.upper];
                const double c = row1[x.lower], d = row1[x.upper];
                if (a == a && b == b && c == c && d == d) {
                    const double top = a + (b - a) * x.frac;
                    const double bottom = c + (d - c) * x.frac;
                    v = top + (bottom - top) * y.frac;
                }
            }
            if (v != v && x.nearest >= 0 && rowN)
                v = rowN[x.nearest];
            out[px] = scale.Colour(v);
        }
    }
}

} // namespace wabrin
