// A pass over a survey data file point by point, holding one point's scan records at a
// time, so a survey of hundreds of megabytes needs no full load; and the map samples
// (one metric of each live point) read with it.
#pragma once

#include "coverage/Metrics.h"
#include "survey/SurveyFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

struct SurveyPoint {
    std::uint32_t index = 0; // from 0 in file order, as `survey info` numbers them
    std::uint64_t offset = 0;
    PointRecord record;
    bool bComplete = true; // false for a last point the file cuts short
    ScanRecordSpan scans;  // valid during the call only
};

// Calls f for every point of an open, validated file, in file order, up to a read error.
Status ForEachSurveyPoint(CSurveyFile& file, const SurveyLayout& layout,
                          const std::function<void(const SurveyPoint&)>& f);

// One live point of a survey and its metric (nothing without readings in the selection).
struct PointSample {
    int x = 0;
    int y = 0;
    std::optional<double> value;
    std::uint64_t offset = 0; // of its point record, as the collector's point list keeps it
};

// The live points of the survey at path, in file order; deleted points take no part.
Status ReadPointSamples(const std::string& path, Metric metric, const ChannelSelection& selection,
                        double thresholdDbm, std::vector<PointSample>& samples);

} // namespace wabrin
