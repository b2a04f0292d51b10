#include "coverage/ColourView.h"

#include "coverage/Threads.h"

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

void ColourView(const std::vector<double>& values, const GridSize& size, const CColourScale& scale,
                const ViewWindow& view, std::uint32_t* pixels, std::size_t stride) {
    const std::vector<AxisStep> xs =
        AxisSteps(view.left, view.planPerPixel, view.width, size.cell, size.columns);
    const std::vector<AxisStep> ys =
        AxisSteps(view.top, view.planPerPixelY > 0 ? view.planPerPixelY : view.planPerPixel,
                  view.height, size.cell, size.rows);
    const std::size_t columns = static_cast<std::size_t>(size.columns);
    // The columns the view reaches, and per row their blend between its two node rows,
    // so that a pixel blends just two values (NaN when any of the four nodes has none).
    int first = size.columns, last = -1;
    for (const AxisStep& x : xs)
        if (x.bBoth) {
            first = std::min(first, x.lower);
            last = std::max(last, x.upper);
        }
    auto rows = [&](int rowBegin, int rowEnd) {
        std::vector<double> blend(columns);
        for (int py = rowBegin; py < rowEnd; ++py) {
            std::uint32_t* out = pixels + static_cast<std::size_t>(py) * stride;
            const AxisStep& y = ys[py];
            if (y.nearest < 0 && !y.bBoth) {
                std::fill(out, out + view.width, 0u);
                continue;
            }
            if (y.bBoth) {
                const double* row0 = values.data() + y.lower * columns;
                const double* row1 = values.data() + y.upper * columns;
                for (int i = first; i <= last; ++i)
                    blend[i] = row0[i] + (row1[i] - row0[i]) * y.frac;
            }
            const double* rowN = y.nearest >= 0 ? values.data() + y.nearest * columns : nullptr;
            for (int px = 0; px < view.width; ++px) {
                const AxisStep& x = xs[px];
                double v = NAN;
                if (x.bBoth && y.bBoth) {
                    const double a = blend[x.lower];
                    v = a + (blend[x.upper] - a) * x.frac;
                }
                if (v != v && x.nearest >= 0 && rowN)
                    v = rowN[x.nearest];
                out[px] = scale.Colour(v);
            }
        }
    };
    // Bands of rows, one per core.
    const int threads = ThreadsFor(view.height / 64);
    RunOnThreads(threads, [&](int t) {
        rows(view.height * t / threads, view.height * (t + 1) / threads);
    });
}

} // namespace wabrin
