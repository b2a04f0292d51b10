// wabrin-tool map: the interpolated coverage map of a survey as a picture or as the
// grid's values, and with --compare the difference of two surveys. The maps come from
// the coverage library; only the picture's pixels and text meet Qt here.
#include "MapOptions.h"
#include "MapPicture.h"
#include "ToolCommands.h"

#include "coverage/ColourView.h"
#include "coverage/Compare.h"
#include "coverage/Grid.h"
#include "coverage/GridCsv.h"
#include "coverage/MapError.h"
#include "coverage/SurveyPoints.h"
#include "link/ChannelTable.h"
#include "platform/ReplaceFile.h"
#include "platform/TextLocale.h"
#include "report/PlanImage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wabrin::tool {
namespace {

void PrintMapUsage(std::FILE* out) {
    std::fputs(
        "usage: wabrin-tool map SURVEY.wsd [--projection PLAN.qpf]\n"
        "         [--metric peak|mean|median|p90|p10|occupancy|range1|range2|\n"
        "          range3|range4|range5]\n"
        "         [--channel N | --band 2.4|5] [--radius PX] [--cell PX] [--threshold DBM]\n"
        "         [--scale MIN,MAX|auto] [--colours continuous|bands] [--opacity A]\n"
        "         [--compare BEFORE.wsd] [--truth TRUTH.csv [--agree-at L]] -o OUT.png|OUT.csv\n"
        "\n"
        "The metric of every live point, interpolated within the radius on a grid of nodes\n"
        "every cell plan pixels from (0, 0). Defaults: peak over all channels, radius 150,\n"
        "cell 4, threshold -85 dBm (occupancy), scale -95,-30, opacity 0.6.\n"
        "OUT.csv  x,y,value per node (y outer), empty where there is no value\n"
        "OUT.png  the plan with the map and its legend (--projection), or the map alone\n"
        "--compare  SURVEY minus BEFORE in dB where both have a value, on a diverging\n"
        "           scale (default -10,10); the summary is the last line printed\n"
        "--truth    the map's error against TRUTH.csv (wabrin-tool sim truth on the same\n"
        "           grid) over the nodes where the map has a value, as the last line:\n"
        "           rmse R dB; mae M dB; bias B dB; agree A % at L dBm (agree: both at or\n"
        "           above L, or both below; --agree-at L, default -67 dBm, 50 % for occupancy)\n",
        out);
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "wabrin-tool: %s\n\n", problem.c_str());
    PrintMapUsage(stderr);
    return 2;
}

struct Options {
    std::string strSurvey;
    std::string strProjection;
    std::string strCompare;
    std::string strOut;
    std::string strTruth;
    std::optional<double> agreeAt;
    MapOptions map;
    bool bPng = false;
};

bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool bFile =
            arg == "-o" || arg == "--projection" || arg == "--compare" || arg == "--truth";
        if (arg.size() < 2 || arg[0] != '-') {
            if (!o.strSurvey.empty())
                return "one survey data file only";
            o.strSurvey = arg;
            continue;
        }
        if (!bFile && !IsMapOption(arg) && arg != "--agree-at")
            return "unknown option '" + arg + "'";
        if (++i == argc)
            return arg + (bFile ? " needs a file name" : " needs a value");
        const std::string value = argv[i];
        if (arg == "--truth") {
            o.strTruth = value;
        } else if (arg == "--agree-at") {
            if (!(o.agreeAt = ParseNumber(value)))
                return "--agree-at needs a level";
        } else if (bFile) {
            (arg == "-o" ? o.strOut : arg == "--compare" ? o.strCompare : o.strProjection) = value;
        } else if (std::string problem = ParseMapOption(arg, value, o.map); !problem.empty()) {
            return problem;
        }
    }
    if (o.strSurvey.empty())
        return "no survey data file given";
    if (o.strOut.empty())
        return "no output given (-o OUT.png or OUT.csv)";
    o.bPng = EndsWith(o.strOut, ".png");
    if (!o.bPng && !EndsWith(o.strOut, ".csv"))
        return "the output must end in .png or .csv";
    if (o.map.channel && o.map.band)
        return "--channel and --band exclude each other";
    if (o.map.bBands && !o.strCompare.empty())
        return "a comparison has its own diverging colours";
    if (!o.strTruth.empty() && !o.strCompare.empty())
        return "--truth measures a map, not a comparison";
    if (o.agreeAt && o.strTruth.empty())
        return "--agree-at needs --truth";
    return {};
}

// The grid of a survey's samples; extent grows to the points' largest x and y.
CCoverageGrid MakeGrid(const std::vector<PointSample>& points, const GridSize& size, int radius) {
    std::vector<GridSample> samples;
    for (const PointSample& p : points)
        if (p.value)
            samples.push_back({p.x, p.y, *p.value});
    CCoverageGrid grid(size, radius);
    grid.SetSamples(samples);
    return grid;
}

std::string Title(const Options& o) {
    const std::string title = std::string(MetricName(o.map.metric)) + ", " + SelectionName(o.map);
    return o.strCompare.empty() ? title : title + ", after minus before";
}

int RunMap(const Options& o, const ChannelSelection& selection) {
    std::vector<PointSample> after, before;
    if (Status read =
            ReadPointSamples(o.strSurvey, o.map.metric, selection, o.map.threshold, after);
        !read)
        return Fail(read.error());
    if (!o.strCompare.empty()) {
        if (Status read =
                ReadPointSamples(o.strCompare, o.map.metric, selection, o.map.threshold, before);
            !read)
            return Fail(read.error());
    }
    QImage plan;
    GridSize size;
    if (!o.strProjection.empty()) {
        Result<QImage> read = ReadPlan(o.strProjection);
        if (!read)
            return Fail(read.error().code ? PictureFaultText(read.error()) : read.error().Text());
        plan = std::move(read.value());
        size = GridOnPlan(plan.width(), plan.height(), o.map.nCell);
    } else {
        int maxX = 0, maxY = 0;
        for (const auto* points : {&after, &before})
            for (const PointSample& p : *points) {
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        size = GridReaching(maxX, maxY, o.map.nCell);
    }
    const CCoverageGrid grid = MakeGrid(after, size, o.map.nRadius);
    std::vector<double> values = grid.Values();
    std::optional<ComparisonSummary> summary;
    if (!o.strCompare.empty()) {
        values = Difference(values, MakeGrid(before, size, o.map.nRadius).Values());
        summary = Summarise(values);
    }
    std::optional<MapError> error;
    if (!o.strTruth.empty()) {
        const Result<std::vector<double>> truth = ReadGridCsv(o.strTruth, size);
        if (!truth)
            return Fail(truth.error());
        const double level =
            o.agreeAt.value_or(o.map.metric == Metric::Occupancy ? 50.0 : kDefaultAgreeDbm);
        error = CompareWithTruth(values, truth.value(), level);
    }
    bool bOk = true;
    if (!o.bPng) {
        if (Status written = WriteGridCsv(o.strOut, values, size); !written) {
            Fail(written.error());
            bOk = false;
        }
    } else {
        const auto kind = summary        ? CColourScale::Kind::Diverging
                          : o.map.bBands ? CColourScale::Kind::Bands
                                         : CColourScale::Kind::Continuous;
        const auto [lo, hi] =
            o.map.scale.value_or(summary ? std::make_pair(-10.0, 10.0)
                                         : std::make_pair(kDefaultScaleMin, kDefaultScaleMax));
        const CColourScale scale = o.map.bAutoScale
                                       ? CColourScale::Automatic(kind, values, o.map.opacity)
                                       : CColourScale(kind, lo, hi, o.map.opacity);
        const std::string unit = summary ? "dB" : MetricUnit(o.map.metric);
        bOk = WriteMapPicture(o.strOut, values, size, scale, plan.isNull() ? nullptr : &plan,
                              Title(o), unit);
    }
    if (summary) {
        if (summary->nodes == 0) {
            std::fprintf(stderr, "wabrin-tool: the surveys have no node with a value in common\n");
            return 1;
        }
        std::printf("%s\n", SummaryLine(*summary).c_str());
    }
    if (error) {
        if (error->nodes == 0) {
            std::fprintf(stderr, "wabrin-tool: the map has no value where the truth has one\n");
            return 1;
        }
        std::printf("%s\n", MapErrorLine(*error, MetricUnit(o.map.metric)).c_str());
    }
    return bOk ? 0 : 1;
}

} // namespace

int RunMap(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintMapUsage(stdout);
        return 0;
    }
    if (argc < 1)
        return Usage("map needs a survey data file");
    Options options;
    const std::string problem = Parse(argc, argv, options);
    if (!problem.empty())
        return Usage(problem);
    ChannelSelection selection = ChannelSelection::All();
    if (const std::string wrong = SelectChannels(options.map, selection); !wrong.empty())
        return Usage(wrong);
    return RunMap(options, selection);
}

} // namespace wabrin::tool
