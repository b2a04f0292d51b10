// wabrin-tool report: the PDF report of a site project, with the map options of
// wabrin-tool map. The pages come from the report library, the same as File > Export
// Report... in the collector.
#include "ToolCommands.h"

#include "link/ChannelTable.h"
#include "report/Report.h"

#include <QGuiApplication>
#include <QHashFunctions>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace wabrin::tool {
namespace {

constexpr const char* kReportHelp =
    "usage: wabrin-tool report SITE.wabrin -o REPORT.pdf\n"
    "         [--metric peak|mean|median|p90|occupancy|range1|range2|range3|range4|range5]\n"
    "         [--channel N | --band 2.4|5] [--radius PX] [--cell PX] [--threshold DBM]\n"
    "         [--scale MIN,MAX] [--colours continuous|bands] [--opacity A]\n"
    "\n"
    "A PDF of the site project: a cover page with the floors, surveys and the dates of\n"
    "their points; per floor the plan with the coverage map, its legend, the scale bar\n"
    "and the points; channel occupancy, covered area and channel advice; and the\n"
    "difference where a floor has surveys labelled \"before\" and \"after\". The map\n"
    "options and defaults are those of 'wabrin-tool map'. The same project always\n"
    "gives the same file.\n";

bool Number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool Whole(const std::string& text, int lo, int hi, int& value) {
    double v;
    if (!Number(text, v) || v != std::floor(v) || v < lo || v > hi)
        return false;
    value = static_cast<int>(v);
    return true;
}

int ChannelOf(std::uint32_t frequency) {
    for (const ChannelEntry& entry : ChannelTable)
        if (entry.frequency == frequency)
            return entry.channel;
    return 0;
}

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, std::string& project, std::string& out, ReportOptions& o) {
    std::optional<int> channel;
    bool bBand = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!project.empty())
                return "one site project only";
            project = arg;
            continue;
        }
        if (++i == argc)
            return arg + " needs a value";
        const std::string value = argv[i];
        auto needs = [&](const char* what) { return arg + " needs " + what; };
        if (arg == "-o") {
            out = value;
        } else if (arg == "--metric") {
            const std::optional<Metric> m = ParseMetric(value);
            if (!m)
                return "unknown metric '" + value + "'";
            o.metric = *m;
        } else if (arg == "--channel") {
            int n;
            if (!Whole(value, 1, 65535, n))
                return needs("a channel number");
            channel = n;
        } else if (arg == "--band") {
            if (value != "2.4" && value != "5")
                return needs("2.4 or 5");
            o.selection = value == "5" ? ChannelSelection::Band5() : ChannelSelection::Band24();
            o.selectionName = value + " GHz";
            bBand = true;
        } else if (arg == "--radius" || arg == "--cell") {
            if (!Whole(value, 1, 100000, arg == "--radius" ? o.nRadius : o.nCell))
                return needs("a whole number of plan pixels, 1 or more");
        } else if (arg == "--threshold") {
            if (!Number(value, o.thresholdDbm))
                return needs("a power in dBm");
        } else if (arg == "--scale") {
            const std::size_t comma = value.find(',');
            if (comma == std::string::npos || !Number(value.substr(0, comma), o.scaleMin) ||
                !Number(value.substr(comma + 1), o.scaleMax) || !(o.scaleMin < o.scaleMax))
                return needs("MIN,MAX with MIN below MAX");
        } else if (arg == "--colours") {
            if (value != "continuous" && value != "bands")
                return needs("continuous or bands");
            o.bBands = value == "bands";
        } else if (arg == "--opacity") {
            if (!Number(value, o.opacity) || o.opacity < 0 || o.opacity > 1)
                return needs("a number from 0 to 1");
        } else {
            return "unknown option '" + arg + "'";
        }
    }
    if (project.empty())
        return "no site project given";
    if (out.empty())
        return "no output given (-o REPORT.pdf)";
    if (channel && bBand)
        return "--channel and --band exclude each other";
    if (channel) {
        std::uint32_t frequency = 0;
        for (const ChannelEntry& entry : ChannelTable)
            if (entry.channel == *channel)
                frequency = entry.frequency;
        if (!frequency)
            return "channel " + std::to_string(*channel) + " is not a channel the board sweeps";
        o.selection = ChannelSelection::Channel(frequency);
        o.selectionName = "channel " + std::to_string(*channel);
    }
    return {};
}

} // namespace

int RunReport(int argc, char** argv) {
    if (WantsHelp(argc, argv))
        return Help(kReportHelp);
    std::string project, out;
    ReportOptions options;
    options.channelOf = ChannelOf;
    const std::string problem = Parse(argc, argv, project, out, options);
    if (!problem.empty())
        return UsageError(problem, kReportHelp);
    // Text needs the fonts of a GUI application; the tool never shows a window.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's PDF writer orders its fonts by hash: a fixed seed gives the same bytes each run.
    QHashSeed::setDeterministicGlobalSeed();
    int qtArgc = 1;
    char name[] = "wabrin-tool";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    return WriteSiteReport(project, options, out) ? 0 : 1;
}

} // namespace wabrin::tool
