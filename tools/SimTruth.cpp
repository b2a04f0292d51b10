// wabrin-tool sim truth: the expected map of a simulated site on the grid wabrin-tool map
// draws over the same plan, as CSV (for map --truth) or as a picture.
#include "MapPicture.h"
#include "SimUsage.h"
#include "ToolCommands.h"

#include "coverage/GridCsv.h"
#include "coverage/MapSettings.h"
#include "link/ChannelTable.h"
#include "report/PlanImage.h"
#include "sim/SiteTruth.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <thread>

namespace wabrin::tool {
namespace {

// The parsed command line: the site model path, the plan projection, the output path, the map
// settings shared with wabrin-tool map, and the truth computation's own settings. Parse copies
// some of the truth settings from map once parsing ends.
struct Options {
    std::string strSite;
    std::string strProjection;
    std::string strOut;
    MapSettings map;
    TruthOptions truth;
    // True for a .png output. Parse sets it from the ending of strOut and refuses any output that
    // ends in neither .png nor .csv.
    bool bPng = false;
};

// Compares the last strlen(suffix) characters case-sensitively, so "OUT.PNG" does not match
// ".png".
bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// "1,6,11,36" -> the channels' frequencies; empty text when taken.
std::string ParseSwept(const std::string& text, std::vector<std::uint32_t>& swept) {
    std::size_t start = 0;
    for (;;) {
        // Each item is the text up to the next comma or the end. An empty item, from "1,,6" or a
        // trailing comma, fails the table lookup.
        const std::size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        const std::optional<double> number = ParseNumber(item);
        // Looks the number up in ChannelTable. Text that is not a number never matches, so "x" and
        // "" both end in the error that names the item.
        const auto entry =
            std::find_if(ChannelTable.begin(), ChannelTable.end(),
                         [&](const ChannelEntry& e) { return number && e.channel == *number; });
        if (entry == ChannelTable.end())
            return "--swept needs channels of the board's table, not '" + item + "'";
        // Appends the channel's frequency, not its number. Repeats are kept, and nothing is
        // cleared first.
        swept.push_back(entry->frequency);
        if (comma == std::string::npos)
            return {};
        start = comma + 1;
    }
}

std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!o.strSite.empty())
                return "one site file only";
            o.strSite = arg;
            continue;
        }
        // Options this command reads itself. Every other option must be a map option, and --radius
        // is refused even though it is one.
        const bool bOwn = arg == "-o" || arg == "--projection" || arg == "--swept" ||
                          arg == "--records" || arg == "--metres-per-pixel";
        if (!bOwn && (!IsMapOption(arg) || arg == "--radius"))
            return "unknown option '" + arg + "'";
        // Every option here takes a value, so an option at the end with nothing after it is
        // refused.
        if (++i == argc)
            return arg + " needs a value";
        const std::string value = argv[i];
        if (arg == "-o") {
            o.strOut = value;
        } else if (arg == "--projection") {
            o.strProjection = value;
        } else if (arg == "--swept") {
            if (std::string problem = ParseSwept(value, o.truth.swept); !problem.empty())
                return problem;
        } else if (arg == "--records") {
            const std::optional<double> n = ParseNumber(value);
            if (!n || *n != static_cast<int>(*n) || *n < 1 || *n > 1000)
                return "--records needs a whole number from 1 to 1000";
            o.truth.recordsPerChannel = static_cast<int>(*n);
        } else if (arg == "--metres-per-pixel") {
            if (std::string problem = ParsePlanScale(value, o.map); !problem.empty())
                return problem;
        } else if (std::string problem = ParseMapOption(arg, value, o.map, FrequencyOfChannel);
                   !problem.empty()) {
            return problem;
        }
    }
    if (o.strSite.empty())
        return "no site file given";
    if (o.strProjection.empty())
        return "no projection given (--projection PLAN.qpf): the grid lies on its plan";
    if (o.strOut.empty())
        return "no output given (-o OUT.png or OUT.csv)";
    o.bPng = EndsWith(o.strOut, ".png");
    if (!o.bPng && !EndsWith(o.strOut, ".csv"))
        return "the output must end in .png or .csv";
    // These checks run after every option is parsed, so the order of the options on the command
    // line does not matter.
    if (o.map.bUncertainty)
        return "the truth has no uncertainty: it is computed, not interpolated";
    if (!TruthHasMetric(o.map.metric))
        return std::string("the truth has no metric '") + MetricName(o.map.metric) +
               "' (peak, mean, median, p90, occupancy)";
    // The map settings' own consistency check. Its message gets the --metres-per-pixel hint
    // appended.
    if (std::string problem = o.map.Problem(); !problem.empty())
        return problem + " (--metres-per-pixel S)";
    // The truth computation takes its selection, metric and threshold from the map settings. So
    // --channel/--band, --metric and --threshold reach it only through this copy.
    o.truth.selection = o.map.selection;
    o.truth.metric = o.map.metric;
    o.truth.thresholdDbm = o.map.threshold;
    return {};
}

} // namespace

int RunSimTruth(int argc, char** argv) {
    Options o;
    if (const std::string problem = Parse(argc, argv, o); !problem.empty())
        return UsageError(problem, kSimTruthHelp);
    const Result<SiteModel> model = ReadSiteModel(o.strSite);
    if (!model)
        return Fail(model.error());
    Result<QImage> read = ReadPlan(o.strProjection);
    // A read error with a nonzero code is a picture fault and is reported with PictureFaultText;
    // any other error uses its own Text.
    if (!read)
        return Fail(read.error().code ? PictureFaultText(read.error()) : read.error().Text());
    QImage plan = std::move(read.value());
    // The grid is laid over the plan's pixel size, with the cell size given in plan pixels, so the
    // nodes follow the plan that map --projection uses.
    const GridSize size = GridOnPlan(plan.width(), plan.height(), o.map.CellPixels());
    const CSiteField field(model.value());
    // hardware_concurrency may return 0 when the count is unknown; the max keeps at least one
    // thread.
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<double> values = TruthGrid(field, size, o.truth, threads);
    if (!o.bPng) {
        if (Status written = WriteGridCsv(o.strOut, values, size); !written)
            return Fail(written.error());
        return 0;
    }
    // The colour scale is built from the map settings together with the computed values.
    const CColourScale scale = MapScale(o.map, false, values);
    // The plan is moved into the picture because it is not used again. A failed write returns 1
    // here rather than going through Fail.
    return WriteMapPicture(o.strOut, values, size, scale, std::move(plan), {},
                           MapTitle(o.map) + ", truth", MetricUnit(o.map.metric),
                           o.map.metresPerPixel)
               ? 0
               : 1;
}

} // namespace wabrin::tool
