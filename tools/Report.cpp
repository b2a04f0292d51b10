// wabrin-tool report: the PDF report of a site project, with the map options of
// wabrin-tool map. The pages come from the report library, the same as File > Export
// Report... in the collector.
#include "DrawingApp.h"
#include "ToolCommands.h"

#include "link/ChannelTable.h"
#include "report/Report.h"

#include <QHashFunctions>
#include <cstdlib>
#include <optional>
#include <string>

namespace wabrin::tool {
namespace {

constexpr const char* kReportHelp =
    "usage: wabrin-tool report SITE.wabrin -o REPORT.pdf\n"
    "         [--metric peak|mean|median|p90|p10|occupancy|range1|range2|range3|range4|range5]\n"
    "         [--channel N | --band 2.4|5] [--radius PX|Mm] [--cell PX|Mm] [--threshold DBM]\n"
    "         [--scale MIN,MAX] [--colours continuous|bands] [--opacity A]\n"
    "         [--method auto|shepard|quadratic|kriging]\n"
    "         [--country US|CA|EU|UK|JP] [--four-channel-plan]\n"
    "\n"
    "A PDF of the site project: a cover page with the floors, surveys and the dates of\n"
    "their points; per floor the plan with the coverage map, its legend, the scale bar\n"
    "and the points; channel occupancy, covered area and channel advice; and the\n"
    "difference where a floor has surveys labelled \"before\" and \"after\". The map\n"
    "options and defaults are those of 'wabrin-tool map'. The same project always\n"
    "gives the same file. The channel advice keeps to the channels --country allows\n"
    "(default from the system locale), as 'wabrin-tool survey channels' does.\n";

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, std::string& project, std::string& out, ReportOptions& o) {
    MapSettings& map = o.map;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!project.empty())
                return "one site project only";
            project = arg;
            continue;
        }
        if (arg == "--four-channel-plan") {
            o.advice.bFourChannelPlan = true;
            continue;
        }
        if (++i == argc)
            return arg + " needs a value";
        const std::string value = argv[i];
        if (arg == "-o")
            out = value;
        else if (arg == "--country") {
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
    options.channelOf = ChannelNumberOf;
    options.advice.domain = SystemDomain();
    const std::string problem = Parse(argc, argv, project, out, options);
    if (!problem.empty())
        return UsageError(problem, kReportHelp);
    // Qt's PDF writer orders its fonts by hash: a fixed seed gives the same bytes each run.
    QHashSeed::setDeterministicGlobalSeed();
    const CDrawingApp app;
    return WriteSiteReport(project, options, out) ? 0 : 1;
}

} // namespace wabrin::tool
