// What a report needs of one survey, gathered in one pass over its file a point at a
// time: the map samples, the channels over the survey and the dates of its points.
#pragma once

#include "coverage/ChannelAdvice.h"
#include "coverage/SurveyPoints.h"
#include "survey/SurveyFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace wabrin {

struct SurveyDigest {
    std::vector<PointSample> samples; // positions of the live points, in file order
    std::size_t livePoints = 0;       // points not deleted (several may share a sample)
    std::vector<ChannelSummary> channels;
    std::optional<PointTime> first; // the earliest and latest known point times
    std::optional<PointTime> last;
    // Where every point lies, deleted ones too, by its number in file order.
    std::vector<std::pair<int, int>> positions;
};

Status DigestSurvey(const std::string& path, Metric metric, const ChannelSelection& selection,
                    double thresholdDbm, SurveyDigest& digest);

// Orders known point times; unknown ones do not take part.
bool EarlierThan(const PointTime& a, const PointTime& b);
// "2026-03-01".
std::string DateText(const PointTime& time);
// "2026-03-01 09:14".
std::string DateTimeText(const PointTime& time);

} // namespace wabrin
