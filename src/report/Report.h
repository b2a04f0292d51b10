// The PDF report of a site project, a document a client signs off: a cover (project,
// client, site address, company, surveyor, report date, survey period, equipment,
// channels swept, logo), the contents, a summary per floor against the coverage
// requirement; per floor the requirement's map, the map with its legend, scale bar and
// points, maps per band and for chosen channels, the before map and the comparison where a
// floor has both, channel occupancy, covered area and advice, and the notes; a page number
// on every page. The same project and options always give the same bytes. The figures of
// every floor are made before any page, once, so that the summary and the floor's pages
// agree; plans are read and their grids made one floor at a time (again for the pages).
#pragma once

#include "coverage/ChannelAdvice.h"
#include "coverage/MapSettings.h"
#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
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
    // The report's date on the cover, "2026-04-07"; empty: today's (local time).
    std::string reportDate;
    // Channels mapped on pages of their own on every floor, by the board's number.
    std::vector<int> channelMaps;
    // The frequency of a channel number (for channelMaps); none: channelMaps are not drawn.
    std::function<std::optional<std::uint32_t>(int)> frequencyOf;
};

// The levels whose covered share of each floor the report tabulates, in dBm.
inline constexpr double kCoveredLevels[] = {-50, -60, -67, -70, -75, -80, -85};
// For an occupancy map, the busy shares at or above these percentages.
inline constexpr double kBusyLevels[] = {25, 50, 75};

struct SiteProject;

// How a report is run: what it tells of its progress.
struct ReportRun {
    // After each survey read and each floor drawn, steps done of all; false stops the
    // report before the PDF is written (the target stays as it was). May be called on
    // any thread the report runs on.
    std::function<bool(int done, int steps)> progress;
};

// How a report that did not fail ended: its PDF written, or stopped by run.progress
// before it was (the target as it was). A stop is no failure: there is nothing to show.
enum class ReportEnd { Written, Stopped };

// The steps a report of the project reports progress in: each survey read for the cover,
// each floor's figures made, each floor drawn.
int ReportSteps(const SiteProject& project);

// Writes the report of the project file at projectPath to pdfPath. A failure (the file
// and the reason, a picture's in the collector's Open Projection words) is returned for
// the caller to show once; nothing is shown here. Needs a Qt GUI application for the
// fonts, made after QHashSeed::setDeterministicGlobalSeed() for the same bytes on every
// run; it may run on a thread of its own.
Result<ReportEnd> WriteSiteReport(const std::string& projectPath, const ReportOptions& options,
                                  const std::string& pdfPath, const ReportRun& run = {});

} // namespace wabrin
