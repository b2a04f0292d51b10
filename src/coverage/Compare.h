// Before and after: the difference of two coverage grids of the same size and how much
// of the area became better or worse.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wabrin {

// after - before in dB where both have a value, NaN elsewhere.
std::vector<double> Difference(const std::vector<double>& after, const std::vector<double>& before);

struct ComparisonSummary {
    std::size_t nodes = 0;    // nodes where both have a value
    double medianDb = 0;      // nearest rank, as the point metrics
    double betterPercent = 0; // difference of +3 dB or more
    double worsePercent = 0;  // difference of -3 dB or less
};
ComparisonSummary Summarise(const std::vector<double>& difference);

// "median D dB; better by >=3 dB P %; worse by >=3 dB Q %", one decimal each.
std::string SummaryLine(const ComparisonSummary& summary);

} // namespace wabrin
