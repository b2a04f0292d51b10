// Before and after: the difference of two coverage grids of the same size and how much
// of the area became better or worse.
#pragma once

#include "coverage/Metrics.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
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
    double betterPercent = 0; // a significant change for the better: +3 dB or more, -10 pp or less
    double worsePercent = 0;  // a significant change for the worse
    // Whether the nodes' differences were tested against the spread of the readings, and
    // the share of the nodes whose difference is within it (not significant at 95 %).
    bool bTested = false;
    double unchangedPercent = 0;
    DifferenceUnit unit;
};
// margin: per node the least |difference| significant at 95 % (SignificanceMargins); a
// node counts as better or worse only when its difference is beyond both the change and
// its margin. A NaN margin, or none given, leaves the node untested: it counts by the
// change alone.
ComparisonSummary Summarise(const std::vector<double>& difference, DifferenceUnit unit = {},
                            const std::vector<double>& margin = {});

// Summarise's counts, added node by node in any order (a comparison made in bands) and
// added together; the summary with the median of the nodes' differences.
struct ComparisonCounts {
    std::size_t nodes = 0, tested = 0, unchanged = 0, better = 0, worse = 0;
    // A node where both have a value (difference not NaN).
    void Add(double difference, double margin, const DifferenceUnit& unit);
    ComparisonCounts& operator+=(const ComparisonCounts& other);
    ComparisonSummary Summary(DifferenceUnit unit, double median) const;
};

// Whether a difference is beyond its margin (an untested one, NaN, always is).
inline bool Significant(double difference, double margin) {
    return !(std::abs(difference) <= margin);
}
// Per node 1 where both surveys have a value and the difference is not significant, 0
// elsewhere: the nodes a map of the difference draws as unchanged.
std::vector<std::uint8_t> UnchangedNodes(const std::vector<double>& difference,
                                         const std::vector<double>& margin);

// "median D dB; better by >=3 dB P %; worse by >=3 dB Q %; no significant change S %", or
// for occupancy "median D pp; better by >=10 pp P %; worse by >=10 pp Q %; no significant
// change S %", one decimal each. Without a test (range powers) the line ends
// "; significance not tested".
std::string SummaryLine(const ComparisonSummary& summary);

} // namespace wabrin
