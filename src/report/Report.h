// The PDF report of a site project: a cover page naming the site, its floors and surveys
// with the dates their points were taken; per floor the plan with the coverage map, its
// legend, the scale bar and the points, tables of channel occupancy and covered area with
// the channel advice, and the before/after comparison where a floor has both. The same
// project and options always give the same bytes. Floors are drawn one at a time.
#pragma once

#include "coverage/ChannelAdvice.h"
#include "coverage/MapSettings.h"
#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wabrin {

struct ReportOptions {
    // The map of every floor; a floor's own scale (from the project) replaces the one
    // given here, so the radius and the cell are metres on a floor with a scale.
    MapSettings map;
    // The board's channel number of a frequency (50 kHz units), 0 for none.
    std::function<int(std::uint32_t)> channelOf;
    // The country and the 2.4 GHz plan of the channel advice (its threshold is the one
    // above).
    AdviceOptions advice;
};

// The levels whose covered share of each floor the report tabulates, in dBm.
inline constexpr double kCoveredLevels[] = {-50, -60, -67, -70, -75, -80, -85};
// For an occupancy map, the busy shares at or above these percentages.
inline constexpr double kBusyLevels[] = {25, 50, 75};

struct SiteProject;

// How a report is run: what it tells of its progress and where its failures go.
struct ReportRun {
    // After each survey read and each floor drawn, steps done of all; false stops the
    // report before the PDF is written (the target stays as it was). May be called on
    // any thread the report runs on.
    std::function<bool(int done, int steps)> progress;
    // Takes the failure that stopped the report (none: shown in the collector's message
    // box).
    std::function<void(const Failure&)> fail;
};

// The steps a report of the project reports progress in.
int ReportSteps(const SiteProject& project);

// Writes the report of the project file at projectPath to pdfPath. False after a
// failure, which has been shown (or given to run.fail), or when run.progress stopped it.
// Needs a Qt GUI application for the fonts, made after
// QHashSeed::setDeterministicGlobalSeed() for the same bytes on every run; it may run on
// a thread of its own.
bool WriteSiteReport(const std::string& projectPath, const ReportOptions& options,
                     const std::string& pdfPath, const ReportRun& run = {});

} // namespace wabrin
