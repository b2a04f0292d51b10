// What a report needs of one survey, gathered in one pass over its file a point at a
// time: the map samples, the channels over the survey and the dates of its points.
#pragma once

#include "coverage/ChannelAdvice.h"
#include "coverage/Grid.h"
#include "coverage/SurveyPoints.h"
#include "survey/SurveyFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace wabrin {

struct SurveyDigest {
    std::vector<PointSample> samples; // positions of the live points, in file order
    std::vector<ChannelSummary> channels;
    std::optional<PointTime> first; // the earliest and latest known point times
    std::optional<PointTime> last;
};

Status DigestSurvey(const std::string& path, Metric metric, const ChannelSelection& selection,
                    double thresholdDbm, SurveyDigest& digest);

// Orders known point times; unknown ones do not take part.
bool EarlierThan(const PointTime& a, const PointTime& b);
// "2026-03-01".
std::string DateText(const PointTime& time);

// The interpolated grid of a survey's samples on a plan of width x height.
CCoverageGrid GridOfSamples(const std::vector<PointSample>& samples, int width, int height,
                            int cell, int radius);

// Share of the nodes with a value that lie at or above level, in percent of all nodes of
// the grid (the floor's area as the plan covers it); 0 for an empty grid.
double CoveredPercent(const std::vector<double>& values, double level);

// The share of a plan of width x height covered at or above level, and with a scale its
// area and the plan's in square metres: the report's table and the collector's coverage
// panel both give these figures.
struct CoveredArea {
    double percent = 0;
    std::optional<double> squareMetres;     // with a scale
    std::optional<double> planSquareMetres; // with a scale
};
CoveredArea CoveredAreaOf(const std::vector<double>& values, double level, int width, int height,
                          std::optional<double> metresPerPixel);

} // namespace wabrin
