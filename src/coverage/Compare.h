// Before and after: the difference of two coverage grids of the same size and how much
// of the area became better or worse.
#pragma once

#include "coverage/Metrics.h"

#include <cstddef>
#include <string>
#include <vector>

namespace wabrin {

// How a difference of a metric reads. A power: in dB, more is better, a change is 3 dB
// (twice or half the power). Occupancy: in percentage points, less is better (a busier
// channel leaves less airtime), a change is 10 points.
struct DifferenceUnit {
    const char* unit = "dB";
    double change = 3.0;
    bool bLessIsBetter = false;
};
DifferenceUnit DifferenceUnitOf(Metric metric);

// after - before (in the metric's unit) where both have a value, NaN elsewhere.
std::vector<double> Difference(const std::vector<double>& after, const std::vector<double>& before);

struct ComparisonSummary {
    std::size_t nodes = 0;    // nodes where both have a value
    double median = 0;        // nearest rank, as the point metrics
    double betterPercent = 0; // a change for the better: +3 dB or more, -10 pp or less
    double worsePercent = 0;  // a change for the worse
    DifferenceUnit unit;
};
ComparisonSummary Summarise(const std::vector<double>& difference, DifferenceUnit unit = {});

// "median D dB; better by >=3 dB P %; worse by >=3 dB Q %", or for occupancy
// "median D pp; better by >=10 pp P %; worse by >=10 pp Q %", one decimal each.
std::string SummaryLine(const ComparisonSummary& summary);

} // namespace wabrin
