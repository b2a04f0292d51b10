// wabrin-tool map: the interpolated coverage map of a survey as a picture or as the
// grid's values, and with --compare the difference of two surveys. The map's settings,
// grid and scale come from the coverage library and the picture from the map painter.
#include "ToolCommands.h"

#include "coverage/Compare.h"
#include "coverage/MapArea.h"
#include "coverage/MapSettings.h"
#include "link/ChannelTable.h"
#include "mapview/Legend.h"
#include "mapview/MapPicture.h"
#include "mapview/ScaleBar.h"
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
        "         [--metric peak|mean|median|p90|occupancy|range1|range2|range3|range4|range5]\n"
        "         [--channel N | --band 2.4|5] [--radius PX|Mm] [--cell PX|Mm]\n"
        "         [--metres-per-pixel S] [--threshold DBM]\n"
        "         [--scale MIN,MAX|auto] [--colours continuous|bands] [--opacity A]\n"
        "         [--compare BEFORE.wsd] -o OUT.png|OUT.csv\n"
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
        "           scale (default -10,10); the summary is the last line printed\n",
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
    MapSettings map;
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
        const bool bFile = arg == "-o" || arg == "--projection" || arg == "--compare";
        const bool bScale = arg == "--metres-per-pixel";
        if (arg.size() < 2 || arg[0] != '-') {
            if (!o.strSurvey.empty())
                return "one survey data file only";
            o.strSurvey = arg;
            continue;
        }
        if (!bFile && !bScale && !IsMapOption(arg))
            return "unknown option '" + arg + "'";
        if (++i == argc)
            return arg + (bFile ? " needs a file name" : " needs a value");
        const std::string value = argv[i];
        if (bFile) {
            (arg == "-o" ? o.strOut : arg == "--compare" ? o.strCompare : o.strProjection) = value;
        } else if (bScale) {
            const std::optional<double> scale = ParseNumber(value);
            if (!scale || !(*scale > 0))
                return arg + " needs a positive number of metres";
            o.map.metresPerPixel = *scale;
        } else if (std::string problem = ParseMapOption(arg, value, o.map, FrequencyOfChannel);
                   !problem.empty()) {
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
    if (std::string problem = o.map.Problem(); !problem.empty())
        return problem + " (--metres-per-pixel S)";
    if (o.map.bBands && !o.strCompare.empty())
        return "a comparison has its own diverging colours";
    return {};
}

std::string FormatValue(double v) {
    if (v != v)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

Status WriteCsv(const std::string& path, const std::vector<double>& values, const GridSize& size) {
    CFileReplacement out(path);
    if (Status begun = out.Begin(); !begun)
        return begun;
    std::string text = "x,y,value\n";
    const auto flush = [&] {
        const Status written =
            out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        text.clear();
        return written;
    };
    for (int j = 0; j < size.rows; ++j)
        for (int i = 0; i < size.columns; ++i) {
            text += std::to_string(i * size.cell) + ',' + std::to_string(j * size.cell) + ',' +
                    FormatValue(values[static_cast<std::size_t>(j) * size.columns + i]) + '\n';
            if (text.size() > (1 << 16))
                if (Status written = flush(); !written)
                    return written;
        }
    if (Status written = flush(); !written)
        return written;
    return out.Commit();
}

// The legend in the bottom-left corner on a white box; the scale bar, when the plan's scale
// is known, in the bottom-right one.
void DrawLegendAndScale(QImage& image, const CColourScale& scale, const std::string& title,
                        const std::string& unit, std::optional<double> metresPerPixel) {
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const LegendStyle style;
    const int margin = 8, barWidth = std::clamp(image.width() / 3, 120, 320);
    const int boxW = barWidth + 2 * margin + 30;
    const int boxH = LegendHeight(painter.fontMetrics(), style) + 2 * margin;
    const QRect box(margin, image.height() - boxH - margin, boxW, boxH);
    painter.fillRect(box, QColor(255, 255, 255, 220));
    PaintLegend(painter, box.adjusted(margin, margin, -margin, -margin), scale, title, unit, style);
    if (const std::optional<ScaleBarShape> bar =
            metresPerPixel ? ScaleBarFor(*metresPerPixel) : std::nullopt)
        PaintScaleBar(painter, *bar,
                      QPoint(image.width() - 1 - margin, image.height() - 1 - margin), {},
                      Qt::BottomRightCorner);
}

bool WritePng(const Options& o, const std::vector<double>& values, const GridSize& size,
              const CColourScale& scale, const QImage* pPlan,
              const std::vector<PointSample>& points, const std::string& title,
              const std::string& unit) {
    const int w = pPlan ? pPlan->width() : size.columns * size.cell;
    const int h = pPlan ? pPlan->height() : size.rows * size.cell;
    QImage image;
    if (!pPlan) {
        ColourMap(image, values, size, scale, {0, 0, 1, w, h});
    } else {
        // Text needs the fonts of a GUI application; the tool never shows a window.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int argc = 1;
        char name[] = "wabrin-tool";
        char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        KeepNumbersAndMessagesInTheCLocale();
        image = RenderFloorMap(*pPlan, values, size, scale, pPlan->size())
                    .convertToFormat(QImage::Format_ARGB32);
        {
            QPainter dc(&image);
            PaintPoints(dc, image.rect(), image.size(), points, 4, 1);
        }
        DrawLegendAndScale(image, scale, title, unit, o.map.metresPerPixel);
    }
    // Encoded in memory, then put in the output's place by the one file replacer.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG")) {
        std::fprintf(stderr, "wabrin-tool: cannot write the picture '%s'\n", o.strOut.c_str());
        return false;
    }
    const QByteArray& bytes = png.data();
    if (Status written = ReplaceFileWith(
            o.strOut, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())));
        !written) {
        Fail(written.error());
        return false;
    }
    return true;
}

int RunMap(const Options& o) {
    std::vector<PointSample> after, before;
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
    QImage plan;
    GridSize size;
    if (!o.strProjection.empty()) {
        Result<QImage> read = ReadPlan(o.strProjection);
        if (!read)
            return Fail(read.error().code ? PictureFaultText(read.error()) : read.error().Text());
        plan = std::move(read.value());
        size = GridOnPlan(plan.width(), plan.height(), o.map.CellPixels());
    } else {
        int maxX = 0, maxY = 0;
        for (const auto* points : {&after, &before})
            for (const PointSample& p : *points) {
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        size = GridReaching(maxX, maxY, o.map.CellPixels());
    }
    const int radius = o.map.RadiusPixels();
    std::vector<double> values = GridOfSamples(after, size, radius).Values();
    std::optional<ComparisonSummary> summary;
    if (!o.strCompare.empty()) {
        values = Difference(values, GridOfSamples(before, size, radius).Values());
        summary = Summarise(values, DifferenceUnitOf(o.map.metric));
    }
    bool bOk = true;
    if (!o.bPng) {
        if (Status written = WriteCsv(o.strOut, values, size); !written) {
            Fail(written.error());
            bOk = false;
        }
    } else {
        const CColourScale scale = MapScale(o.map, summary.has_value(), values);
        const std::string unit = summary ? summary->unit.unit : MetricUnit(o.map.metric);
        bOk = WritePng(o, values, size, scale, plan.isNull() ? nullptr : &plan, after,
                       MapTitle(o.map, summary.has_value()), unit);
    }
    if (summary) {
        if (summary->nodes == 0) {
            std::fprintf(stderr, "wabrin-tool: the surveys have no node with a value in common\n");
            return 1;
        }
        std::printf("%s\n", SummaryLine(*summary).c_str());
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
    return RunMap(options);
}

} // namespace wabrin::tool
