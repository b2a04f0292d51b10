// The PDF report of a site project: a cover page naming the site, its floors and surveys
// with the dates their points were taken; per floor the plan with the coverage map, its
// legend, the scale bar and the points, tables of channel occupancy and covered area with
// the channel advice, and the before/after comparison where a floor has both. The same
// project and options always give the same bytes. Floors are drawn one at a time.
#pragma once

#include "coverage/ChannelAdvice.h"
#include "coverage/ColourScale.h"
#include "coverage/Grid.h"
#include "coverage/Metrics.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wabrin {

struct ReportOptions {
    Metric metric = Metric::Peak;
    ChannelSelection selection = ChannelSelection::All();
    std::string selectionName = "all channels"; // as the map's title says it
    int nRadius = 150;                          // plan pixels
    int nCell = 4;
    double thresholdDbm = kDefaultThresholdDbm;
    double scaleMin = kDefaultScaleMin;
    double scaleMax = kDefaultScaleMax;
    bool bBands = false;
    double opacity = kDefaultOpacity;
    // The board's channel number of a frequency (50 kHz units), 0 for none.
    std::function<int(std::uint32_t)> channelOf;
    // The country and the 2.4 GHz plan of the channel advice (its threshold is the one
    // above).
    AdviceOptions advice;
};

// The levels whose covered share of each floor the report tabulates, in dBm.
inline constexpr double kCoveredLevels[] = {-50, -60, -67, -70, -75, -80, -85};

// The plan scaled to size with the coverage map over it: the picture of a floor's map,
// in the report and wherever the same map is shown.
QImage RenderFloorMap(const QImage& plan, const std::vector<double>& values, const GridSize& grid,
                      const CColourScale& scale, QSize size);

// The colour scale of a map with these options (diverging for a difference).
CColourScale ReportScale(const ReportOptions& options, bool bDifference);

// Writes the report of the project file at projectPath to pdfPath. False after a
// failure, which has been shown. Needs a Qt GUI application for the fonts, made after
// QHashSeed::setDeterministicGlobalSeed() for the same bytes on every run.
bool WriteSiteReport(const std::string& projectPath, const ReportOptions& options,
                     const std::string& pdfPath);

} // namespace wabrin
