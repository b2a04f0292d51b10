// wabrin-tool report: the PDF report of a site project, with the map options of
// wabrin-tool map. The pages come from the report library, the same as File > Export
// Report... in the collector.
#include "DrawingApp.h"
#include "ToolCommands.h"

#include "link/ChannelTable.h"
#include "report/Report.h"

#include <QDate>
#include <QHashFunctions>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace wabrin::tool {
namespace {

// The text printed for --help and added to every usage error by RunReport. Besides the options
// Parse reads itself, it lists the map options that Parse hands on to ParseMapOption.
constexpr const char* kReportHelp =
    "usage: wabrin-tool report SITE.wabrin -o REPORT.pdf\n"
    "         [--metric peak|mean|median|p90|p10|occupancy|range1|range2|range3|range4|range5]\n"
    "         [--channel N | --band 2.4|5] [--radius PX|Mm] [--cell PX|Mm] [--threshold DBM]\n"
    "         [--scale MIN,MAX] [--colours continuous|bands] [--opacity A]\n"
    "         [--method auto|shepard|quadratic|kriging|model]\n"
    "         [--country US|CA|EU|UK|JP] [--four-channel-plan]\n"
    "         [--channel-maps 1,6,11] [--date YYYY-MM-DD]\n"
    "\n"
    "A PDF of the site project: a cover with the project's details, the survey period,\n"
    "the equipment and the channels swept; the contents; a summary of every floor against\n"
    "the project's coverage requirement; per floor the requirement's map, the coverage\n"
    "map with its legend, scale bar and points, maps per band and for the channels of\n"
    "--channel-maps, the before map and the difference where a floor has surveys\n"
    "labelled \"before\" and \"after\", channel occupancy, covered area and advice, and\n"
    "the notes. The map options and defaults are those of 'wabrin-tool map'. --date is\n"
    "the report's date on the cover (default today); the same project and date always\n"
    "give the same file. The channel advice keeps to the channels --country allows\n"
    "(default from the system locale), as 'wabrin-tool survey channels' does.\n";

// "1,6,11": channels of the board's table, in the order given, each once.
bool ParseChannelMaps(const std::string& text, std::vector<int>& channels) {
    // Walks the list one item at a time: each pass takes the text up to the next comma, or the
    // rest when no comma is left. For "1,6,11" the items are "1", "6" and "11". Empty text, "1,,6"
    // or a trailing comma each give an empty item, which fails.
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        char* pEnd = nullptr;
        const long channel = std::strtol(item.c_str(), &pEnd, 10);
        // An item must be wholly a decimal number from 1 to 200 that FrequencyOfChannel knows.
        // When strtol stops early, as in "6a", pEnd is left on a character that is not the
        // terminator.
        if (item.empty() || *pEnd != '\0' || channel < 1 || channel > 200 ||
            !FrequencyOfChannel(static_cast<int>(channel)))
            return false;
        // A repeated channel is dropped, so "1,6,1" keeps 1 and 6 in that order. The vector is
        // appended to and not cleared, so a second --channel-maps adds its channels after the
        // first list's.
        if (std::find(channels.begin(), channels.end(), channel) == channels.end())
            channels.push_back(static_cast<int>(channel));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// A real day as YYYY-MM-DD.
bool IsDate(const std::string& text) {
    // The length check demands exactly ten characters, so the month and day must have two digits
    // each. isValid refuses a day that does not exist in the calendar.
    return text.size() == 10 &&
           QDate::fromString(QString::fromStdString(text), Qt::ISODate).isValid();
}

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, std::string& project, std::string& out, ReportOptions& o) {
    // The report's map settings. Any option not handled here goes to ParseMapOption. After each
    // one, the result is refused if the settings then ask for an automatic scale or for the
    // uncertainty metric.
    MapSettings& map = o.map;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Anything not starting with '-', and also a lone "-", is taken as the project path; a
        // second such argument is refused.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!project.empty())
                return "one site project only";
            project = arg;
            continue;
        }
        // The only flag without a value. Every other option takes the next argument as its value,
        // even one that starts with '-'.
        if (arg == "--four-channel-plan") {
            o.advice.bFourChannelPlan = true;
            continue;
        }
        // The pre-increment consumes the value, so the loop's own ++i then moves past it.
        if (++i == argc)
            return arg + " needs a value";
        const std::string value = argv[i];
        if (arg == "-o")
            out = value;
        else if (arg == "--channel-maps") {
            if (!ParseChannelMaps(value, o.channelMaps))
                return "--channel-maps needs channels of the board (1-14, 36-64 in steps of 4, "
                       "149-161 in steps of 4), such as 1,6,11";
        } else if (arg == "--date") {
            if (!IsDate(value))
                return "--date needs a day as YYYY-MM-DD";
            // Stored as typed; IsDate has already checked it.
            o.reportDate = value;
        } else if (arg == "--country") {
            const std::optional<RegulatoryDomain> domain = FindDomain(value);
            if (!domain)
                return "unknown country '" + value +
                       "' (US, CA, EU, UK, JP, or a country of the EU)";
            o.advice.domain = *domain;
        } else if (!IsMapOption(arg))
            return "unknown option '" + arg + "'";
        else if (std::string problem = ParseMapOption(arg, value, map, FrequencyOfChannel);
                 !problem.empty())
            return problem;
        else if (map.bAutoScale)
            return arg + " needs MIN,MAX with MIN below MAX"; // a report's floors share one scale
        else if (map.bUncertainty)
            return "a report maps the metric itself; --metric uncertainty is for wabrin-tool map";
    }
    // The project and output are checked after the loop, so options may come before or after the
    // project path.
    if (project.empty())
        return "no site project given";
    if (out.empty())
        return "no output given (-o REPORT.pdf)";
    return {};
}

} // namespace

int RunReport(int argc, char** argv) {
    if (WantsHelp(argc, argv))
        return Help(kReportHelp);
    std::string project, out;
    ReportOptions options;
    // Defaults are set before Parse so that options override them: channel lookups come from the
    // board's table, and the regulatory domain comes from the system locale until --country
    // replaces it.
    options.channelOf = ChannelNumberOf;
    options.frequencyOf = FrequencyOfChannel;
    options.advice.domain = SystemDomain();
    const std::string problem = Parse(argc, argv, project, out, options);
    if (!problem.empty())
        return UsageError(problem, kReportHelp);
    // Qt's PDF writer orders its fonts by hash: a fixed seed gives the same bytes each run.
    QHashSeed::setDeterministicGlobalSeed();
    // Built only after the arguments are accepted, so a usage error returns without it. As a local
    // it stays alive while WriteSiteReport draws the pages.
    const CDrawingApp app;
    const Result<ReportEnd> written = WriteSiteReport(project, options, out);
    // Returns 0 when the PDF is written; otherwise returns Fail's status with the library's error.
    return written ? 0 : Fail(written.error());
}

} // namespace wabrin::tool
