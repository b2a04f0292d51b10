// wabrin-tool map: the interpolated coverage map of a survey as a picture or as the
// grid's values, with --compare the difference of two surveys, and with --truth the map's
// error against the true field of a simulated site. The map's settings, grid and scale
// come from the coverage library and the picture from the map painter.
#include "MapPicture.h"
#include "ToolCommands.h"

#include "coverage/Compare.h"
#include "coverage/GridCsv.h"
#include "coverage/MapArea.h"
#include "coverage/MapError.h"
#include "coverage/MapSettings.h"
#include "coverage/Significance.h"
#include "link/ChannelTable.h"
#include "mapview/PlanWalls.h"
#include "platform/ParseNumber.h"
#include "report/PlanImage.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wabrin::tool {
namespace {

// Printed by Help and, with the problem, by UsageError in RunMap(int, char**). Changing an option
// here does not change how Parse reads it, so the text and the parser must be kept in step.
constexpr const char* kMapHelp =
    "usage: wabrin-tool map SURVEY.wsd [--projection PLAN.qpf]\n"
    "         [--metric peak|mean|median|p90|p10|occupancy|range1|range2|\n"
    "          range3|range4|range5]\n"
    "         [--channel N | --band 2.4|5] [--radius PX|Mm] [--cell PX|Mm]\n"
    "         [--metres-per-pixel S] [--threshold DBM]\n"
    "         [--scale MIN,MAX|auto] [--colours continuous|bands] [--opacity A]\n"
    "         [--method auto|shepard|quadratic|kriging|model]\n"
    "         [--metric uncertainty]\n"
    "         [--compare BEFORE.wsd] [--truth TRUTH.csv [--agree-at L]] [--next]\n"
    "         -o OUT.png|OUT.csv\n"
    "\n"
    "The metric of every live point, interpolated within the radius on a grid of nodes\n"
    "every cell plan pixels from (0, 0). Defaults: peak over all channels, radius 150,\n"
    "cell 4, threshold -85 dBm (occupancy), scale -95,-30 (0,100 for occupancy),\n"
    "opacity 0.6. With --metres-per-pixel (the plan's scale) the radius and the cell\n"
    "are metres, by default 5m and 0.1m; a plain number is still plan pixels, and a\n"
    "length in metres needs the scale.\n"
    "OUT.csv  x,y,value per node (y outer), empty where there is no value\n"
    "OUT.png  the plan with the map and its legend (--projection), or the map alone\n"
    "--compare  SURVEY minus BEFORE in dB where both have a value, on a diverging\n"
    "           scale (default -10,10), hatched where the difference is within the\n"
    "           spread of the readings (not significant at 95 %); the summary is the\n"
    "           last line printed\n"
    "--truth    the map's error against TRUTH.csv (wabrin-tool sim truth on the same\n"
    "           grid) over the nodes where the map has a value, as the last line:\n"
    "           rmse R dB; mae M dB; bias B dB; agree A % at L dBm (agree: both at or\n"
    "           above L, or both below; --agree-at L, default -67 dBm, 50 % for occupancy)\n"
    "--method   how the nodes are interpolated: shepard (local Shepard), quadratic\n"
    "           (modified Shepard, local quadratic fits), kriging (ordinary kriging with\n"
    "           the survey's variogram), model (the sources the readings imply, by\n"
    "           distance and, with --projection, the plan's walls, the residuals\n"
    "           kriged), or auto (default): by leave-one-out on the survey, the\n"
    "           model with --projection and kriging without, unless another method\n"
    "           predicts the left-out points clearly better. stderr tells the method and\n"
    "           every method's leave-one-out RMSE.\n"
    "--metric uncertainty  the map's uncertainty in dB (about one standard deviation of\n"
    "           its error) of the metric of another --metric (peak by default); scale 0,10\n"
    "--next     a last line 'next X,Y': the plan pixel within the walked area where one\n"
    "           more point would lower the map's uncertainty the most\n";

// What Parse collects from the command line. A file name stays empty when its option is absent,
// and Parse's later checks and RunMap's branches test that emptiness to decide whether a plan, a
// comparison or a truth applies.
struct Options {
    std::string strSurvey;
    std::string strProjection;
    std::string strCompare;
    std::string strOut;
    std::string strTruth;
    // Set only by --agree-at; when it is unset, RunMap chooses the level from the metric.
    std::optional<double> agreeAt;
    // The map settings proper, filled by ParseMapOption and ParsePlanScale during the loop and
    // checked as a whole by Problem after it.
    MapSettings map;
    // Set by no option: it is derived from the output's suffix after parsing. True writes a
    // picture, false the grid's CSV.
    bool bPng = false;
    bool bNext = false;
};

// Compares the last strlen(suffix) characters, and case matters. A string shorter than the suffix
// never matches, so "png" does not end in ".png", and OUT.PNG is refused.
bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, Options& o) {
    // The loop starts at 0 because argv holds only the command's own arguments.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool bFile =
            arg == "-o" || arg == "--projection" || arg == "--compare" || arg == "--truth";
        const bool bScale = arg == "--metres-per-pixel";
        // --next is the only option without a value, so it is taken before the value is read.
        if (arg == "--next") {
            o.bNext = true;
            continue;
        }
        // Anything not starting with '-' is the survey, and so are a lone "-" and an empty
        // argument. A second one is refused rather than replacing the first.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!o.strSurvey.empty())
                return "one survey data file only";
            o.strSurvey = arg;
            continue;
        }
        // Any flag other than a file option, the plan scale, a shared map option or --agree-at is
        // rejected here, before its value is consumed.
        if (!bFile && !bScale && !IsMapOption(arg) && arg != "--agree-at")
            return "unknown option '" + arg + "'";
        // The value is always the next argument, even when it starts with '-': in "--threshold
        // -85" the value is -85. A flag at the end of the line fails, worded by whether it wanted
        // a file or a value.
        if (++i == argc)
            return arg + (bFile ? " needs a file name" : " needs a value");
        const std::string value = argv[i];
        if (arg == "--truth") {
            o.strTruth = value;
        } else if (arg == "--agree-at") {
            // Assigns and tests in one step: a text that ParseNumber cannot read leaves agreeAt
            // empty and fails.
            if (!(o.agreeAt = ParseNumber(value)))
                return "--agree-at needs a level";
        } else if (bFile) {
            (arg == "-o" ? o.strOut : arg == "--compare" ? o.strCompare : o.strProjection) = value;
        } else if (bScale) {
            // ParsePlanScale stores the plan's metres per pixel in o.map, where the map settings
            // can use it for lengths given in metres.
            if (std::string problem = ParsePlanScale(value, o.map); !problem.empty())
                return problem;
        } else if (std::string problem = ParseMapOption(arg, value, o.map, FrequencyOfChannel);
                   !problem.empty()) {
            return problem;
        }
    }
    // The checks from here on run only after the whole line has been read, so the order of the
    // options never matters.
    if (o.strSurvey.empty())
        return "no survey data file given";
    if (o.strOut.empty())
        return "no output given (-o OUT.png or OUT.csv)";
    // The suffix is the only thing that picks the format: .png gives the picture and .csv the
    // grid's values.
    o.bPng = EndsWith(o.strOut, ".png");
    if (!o.bPng && !EndsWith(o.strOut, ".csv"))
        return "the output must end in .png or .csv";
    // The appended hint names --metres-per-pixel, which the help says a length in metres needs.
    if (std::string problem = o.map.Problem(); !problem.empty())
        return problem + " (--metres-per-pixel S)";
    // The refused combinations are band colours with a comparison, truth or uncertainty with a
    // comparison, --agree-at without --truth, truth of an uncertainty map, and --next with a
    // comparison.
    if (o.map.bBands && !o.strCompare.empty())
        return "a comparison has its own diverging colours";
    if (!o.strTruth.empty() && !o.strCompare.empty())
        return "--truth measures a map, not a comparison";
    if (o.agreeAt && o.strTruth.empty())
        return "--agree-at needs --truth";
    if (o.map.bUncertainty && !o.strCompare.empty())
        return "--metric uncertainty maps one survey, not a comparison";
    if (o.map.bUncertainty && !o.strTruth.empty())
        return "--truth measures a map of the metric, not its uncertainty";
    if (o.bNext && !o.strCompare.empty())
        return "--next needs one survey, not a comparison";
    return {};
}

// Reads the survey and any comparison, sizes the grid, models the map, writes the CSV or the
// picture, and then prints the summary, error and next-point lines. Those are the only lines on
// stdout; the method line goes to stderr.
int RunMap(const Options& o) {
    std::vector<PointSample> after, before;
    // The metric, channels and occupancy threshold are applied while reading, and both surveys are
    // read with the same settings, so their values can be compared.
    if (Status read =
            ReadPointSamples(o.strSurvey, o.map.metric, o.map.selection, o.map.threshold, after);
        !read)
        return Fail(read.error());
    if (!o.strCompare.empty()) {
        if (Status read = ReadPointSamples(o.strCompare, o.map.metric, o.map.selection,
                                           o.map.threshold, before);
            !read)
            return Fail(read.error());
    }
    // A selection nobody measured is not a coverage hole: no map is drawn for it.
    const auto measured = [](const std::vector<PointSample>& samples) {
        return std::any_of(samples.begin(), samples.end(),
                           [](const PointSample& p) { return p.bSwept; });
    };
    // Checked before the plan is read, so a survey with no swept point fails without loading the
    // projection.
    if (!measured(after))
        return Fail(NotMeasuredText(o.map));
    if (!o.strCompare.empty() && !measured(before))
        return Fail(NotMeasuredText(o.map, "'" + o.strCompare + "'"));
    QImage plan;
    GridSize size;
    std::shared_ptr<const CWallMap> pWalls; // the plan's, for the model method
    // With a plan, the grid covers the whole picture, and the plan's walls are passed to the
    // model.
    if (!o.strProjection.empty()) {
        Result<QImage> read = ReadPlan(o.strProjection);
        if (!read)
            return Fail(read.error().code ? PictureFaultText(read.error()) : read.error().Text());
        plan = std::move(read.value());
        size = GridOnPlan(plan.width(), plan.height(), o.map.CellPixels());
        pWalls = WallsOfPlan(plan);
    } else {
        // Without a plan, the grid reaches the largest x and the largest y of both surveys, so the
        // two grids of a comparison have one size. Both maxima start at 0, so the origin is always
        // inside the grid.
        int maxX = 0, maxY = 0;
        for (const auto* points : {&after, &before})
            for (const PointSample& p : *points) {
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        size = GridReaching(maxX, maxY, o.map.CellPixels());
    }
    // In plan pixels, the unit that the grid and the samples use.
    const int radius = o.map.RadiusPixels();
    // A comparison is of local Shepard maps: its significance is made of their weights.
    const CMapModel model = MapModelOf(after, size, radius,
                                       o.strCompare.empty() ? o.map : ForComparison(o.map), pWalls);
    // Going to stderr keeps stdout to the result lines that the help describes.
    std::fprintf(stderr, "%s\n", MethodLine(model, DifferenceUnitOf(o.map.metric).unit).c_str());
    // The values as shown, either the metric or its uncertainty. A comparison replaces them
    // entirely with the difference.
    std::vector<double> values = ShownValues(model, o.map);
    std::optional<ComparisonSummary> summary;
    std::vector<std::uint8_t> unchanged; // drawn hatched
    // Both sides are Shepard grids on the same size and radius: the after side comes from the
    // model built with ForComparison, and the before side is built directly. Their nodes therefore
    // line up one for one.
    if (!o.strCompare.empty()) {
        GridComparison c = CompareGrids(*model.ShepardGrid(), after,
                                        GridOfSamples(before, size, radius), before,
                                        DifferenceUnitOf(o.map.metric));
        values = std::move(c.difference);
        summary = c.summary;
        unchanged = std::move(c.unchanged);
    }
    std::optional<MapError> error;
    if (!o.strTruth.empty()) {
        // ReadGridCsv is given this grid's size, so the truth has to be made on the same grid as
        // the map.
        const Result<std::vector<double>> truth = ReadGridCsv(o.strTruth, size);
        if (!truth)
            return Fail(truth.error());
        // For occupancy the level is 50, a percentage; otherwise it is kDefaultAgreeDbm.
        // --agree-at overrides both.
        const double level =
            o.agreeAt.value_or(o.map.metric == Metric::Occupancy ? 50.0 : kDefaultAgreeDbm);
        error = CompareWithTruth(values, truth.value(), level);
    }
    // A failed write is reported, but the result lines are still printed, and the exit status
    // becomes 1.
    bool bOk = true;
    if (!o.bPng) {
        if (Status written = WriteGridCsv(o.strOut, values, size); !written) {
            Fail(written.error());
            bOk = false;
        }
    } else {
        // The colour scale is chosen knowing whether this is a comparison, and, for auto, from the
        // values themselves.
        const CColourScale scale = MapScale(o.map, summary.has_value(), values);
        const std::string unit = summary ? summary->unit.unit : MapUnit(o.map);
        bOk = WriteMapPicture(o.strOut, values, size, scale, std::move(plan),
                              MarkedPoints(after, values, size, o.map, summary.has_value()),
                              MapTitle(o.map, summary.has_value()), unit, o.map.metresPerPixel,
                              unchanged);
    }
    if (summary) {
        // Checked only after the output is written, so the file exists even though the command
        // returns Fail's result.
        if (summary->nodes == 0) {
            return Fail("the surveys have no node with a value in common");
        }
        std::printf("%s\n", SummaryLine(*summary).c_str());
    }
    if (error) {
        if (error->nodes == 0) {
            return Fail("the map has no value where the truth has one");
        }
        std::printf("%s\n", MapErrorLine(*error, MetricUnit(o.map.metric)).c_str());
    }
    // NextPoint is empty when the survey has no point to map from; that case fails after the other
    // lines.
    if (o.bNext) {
        const std::optional<GridSample> next = model.NextPoint();
        if (!next) {
            return Fail("the survey has no point to map from");
        }
        std::printf("next %d,%d\n", next->x, next->y);
    }
    return bOk ? 0 : 1;
}

} // namespace

// The command's entry. Help is checked first; then an empty line is a usage error; then the line
// is parsed and the map run.
int RunMap(int argc, char** argv) {
    if (WantsHelp(argc, argv))
        return Help(kMapHelp);
    // With no argument at all, the error reads "map needs a survey data file", not the message
    // Parse would give.
    if (argc < 1)
        return UsageError("map needs a survey data file", kMapHelp);
    Options options;
    const std::string problem = Parse(argc, argv, options);
    if (!problem.empty())
        return UsageError(problem, kMapHelp);
    return RunMap(options);
}

} // namespace wabrin::tool
