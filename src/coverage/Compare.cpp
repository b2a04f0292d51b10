/*
 * Computes node-by-node differences between two grids and condenses them into counts, a median and
 * one line of text. Difference feeds Summarise, which skips NaN differences, passes each remaining
 * node to ComparisonCounts::Add with its margin, then takes the nearest-rank median.
 * UnchangedNodes applies the same significance test to mark nodes for drawing, and SummaryLine
 * formats a summary.
 */
#include "coverage/Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wabrin {
namespace {
// A difference of sums in floating point may miss 3 dB by a rounding error.
constexpr double kRounding = 1e-9;

// One decimal, without a "-0.0".
std::string OneDecimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    // snprintf turns a small negative such as -0.04 into "-0.0", which is replaced so a null
    // change reads 0.0.
    return std::string(text) == "-0.0" ? "0.0" : text;
}
} // namespace

std::vector<double> Difference(const std::vector<double>& after,
                               const std::vector<double>& before) {
    // The result is as long as the shorter input; a node without a value in either stays NaN.
    std::vector<double> d(std::min(after.size(), before.size()), NAN);
    for (std::size_t i = 0; i < d.size(); ++i)
        if (after[i] == after[i] && before[i] == before[i])
            d[i] = after[i] - before[i];
    return d;
}

DifferenceUnit DifferenceUnitOf(Metric metric) {
    if (metric == Metric::Occupancy)
        return {"pp", 10.0, true};
    return {};
}

void ComparisonCounts::Add(double d, double m, const DifferenceUnit& unit) {
    ++nodes;
    // A NaN margin is not equal to itself, so only nodes given a numeric margin count as tested.
    tested += m == m;
    if (!Significant(d, m)) {
        ++unchanged;
        return;
    }
    // kRounding lets 2.9999999999 count as a 3 dB change. Example: occupancy d = -12 pp with
    // change 10 gives bDown, and since less is better it counts as better.
    const bool bUp = d >= unit.change - kRounding;
    const bool bDown = d <= -unit.change + kRounding;
    better += unit.bLessIsBetter ? bDown : bUp;
    worse += unit.bLessIsBetter ? bUp : bDown;
}

ComparisonCounts& ComparisonCounts::operator+=(const ComparisonCounts& o) {
    nodes += o.nodes;
    tested += o.tested;
    unchanged += o.unchanged;
    better += o.better;
    worse += o.worse;
    return *this;
}

ComparisonSummary ComparisonCounts::Summary(DifferenceUnit unit, double median) const {
    ComparisonSummary s;
    s.unit = unit;
    s.nodes = nodes;
    if (nodes == 0)
        return s;
    s.median = median;
    s.betterPercent = 100.0 * better / nodes;
    s.worsePercent = 100.0 * worse / nodes;
    s.bTested = tested > 0;
    s.unchangedPercent = 100.0 * unchanged / nodes;
    return s;
}

ComparisonSummary Summarise(const std::vector<double>& difference, DifferenceUnit unit,
                            const std::vector<double>& margin) {
    std::vector<double> both;
    both.reserve(difference.size());
    ComparisonCounts counts;
    for (std::size_t k = 0; k < difference.size(); ++k) {
        const double d = difference[k];
        if (d != d)
            continue;
        both.push_back(d);
        counts.Add(d, k < margin.size() ? margin[k] : NAN, unit);
    }
    if (both.empty())
        return counts.Summary(unit, 0);
    // Nearest rank: 4 values give index (4+1)/2-1 = 1, the second smallest; 5 values give index 2,
    // the middle.
    auto median = both.begin() + static_cast<std::ptrdiff_t>((both.size() + 1) / 2 - 1);
    std::nth_element(both.begin(), median, both.end());
    return counts.Summary(unit, *median);
}

std::vector<std::uint8_t> UnchangedNodes(const std::vector<double>& difference,
                                         const std::vector<double>& margin) {
    std::vector<std::uint8_t> unchanged(difference.size());
    // Nodes past the end of margin stay 0, as do NaN differences.
    for (std::size_t k = 0; k < difference.size() && k < margin.size(); ++k)
        unchanged[k] = difference[k] == difference[k] && !Significant(difference[k], margin[k]);
    return unchanged;
}

std::string SummaryLine(const ComparisonSummary& s) {
    char change[32];
    // %g prints 3.0 as "3" and 10.0 as "10".
    std::snprintf(change, sizeof change, ">=%g %s", s.unit.change, s.unit.unit);
    return "median " + OneDecimal(s.median) + " " + s.unit.unit + "; better by " + change + " " +
           OneDecimal(s.betterPercent) + " %; worse by " + change + " " +
           OneDecimal(s.worsePercent) + " %" +
           (s.bTested ? "; no significant change " + OneDecimal(s.unchangedPercent) + " %"
                      : "; significance not tested");
}

} // namespace wabrin
