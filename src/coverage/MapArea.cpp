/*
 * Turns survey points into grids and map models, describes how a map was made, and measures how
 * much of a plan a map's values cover. Samples enter through GridSamplesOf, which drops points
 * without a value, and go into a CCoverageGrid or CMapModel of a given size and radius. Covered
 * areas come from one pass over node values, each node weighted by the plan pixels nearest to it,
 * using the same rounding as NodeValueAt. The text helpers format these figures with Fixed.
 */
#include "coverage/MapArea.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace wabrin {

// Points without a value are dropped, so sample ids count only the points with a value, in their
// order.
std::vector<GridSample> GridSamplesOf(const std::vector<PointSample>& points) {
    std::vector<GridSample> samples;
    samples.reserve(points.size());
    for (const PointSample& p : points)
        if (p.value)
            samples.push_back({p.x, p.y, *p.value});
    return samples;
}

CCoverageGrid GridOfSamples(const std::vector<PointSample>& points, const GridSize& size,
                            int radius) {
    CCoverageGrid grid(size, radius);
    grid.SetSamples(GridSamplesOf(points));
    return grid;
}

MapModelOptions ModelOptionsOf(const MapSettings& settings) {
    return {settings.method, settings.NeedsUncertainty()};
}

// Takes the settings by value and returns the changed copy.
MapSettings ForComparison(MapSettings settings) {
    settings.method = MapMethod::Shepard;
    settings.bUncertainty = false;
    settings.fadeAboveDb.reset();
    settings.bMarkNext = false;
    return settings;
}

CMapModel MapModelOf(const std::vector<PointSample>& points, const GridSize& size, int radius,
                     const MapSettings& settings, std::shared_ptr<const CWallMap> pWalls) {
    CMapModel model(size, radius, ModelOptionsOf(settings));
    model.SetWalls(std::move(pWalls));
    model.SetSamples(GridSamplesOf(points));
    return model;
}

const std::vector<double>& ShownValues(const CMapModel& model, const MapSettings& settings) {
    return settings.bUncertainty ? model.Uncertainty() : model.Values();
}

CMapModel MapGridOnPlan(const std::vector<PointSample>& points, const MapSettings& settings,
                        int width, int height, std::shared_ptr<const CWallMap> pWalls) {
    return MapModelOf(points, GridOnPlan(width, height, settings.CellPixels()),
                      settings.RadiusPixels(), settings, std::move(pWalls));
}

// An unset method means auto, which may choose the model method.
bool MapReadsWalls(const MapSettings& settings) {
    return !settings.method || *settings.method == MapMethod::Model;
}

namespace {

// How many of an axis's n plan pixels each of its nodes stands for: pixel p belongs to
// its nearest node, floor(p / cell + 1/2).
std::vector<double> PixelsPerNode(int nodes, int cell, int n) {
    // A negative node count gives an empty vector.
    std::vector<double> count(static_cast<std::size_t>(std::max(nodes, 0)));
    for (int i = 0; i < nodes; ++i) {
        // Pixels p with i - 1/2 <= p / cell < i + 1/2.
        const std::int64_t first =
            std::max<std::int64_t>(0, (std::int64_t{2} * i * cell - cell + 1) / 2);
        // Integer halving rounds (i - 1/2) * cell and (i + 1/2) * cell up to whole pixels: with
        // cell 10, node 1 gets first 5 and end 15, pixels 5..14, and node 0 gets 0..4; with cell
        // 5, node 1 gets pixels 3..7.
        const std::int64_t end =
            std::min<std::int64_t>(n, (std::int64_t{2} * i * cell + cell + 1) / 2);
        // Clipping to the plan gives nodes past its edge 0 pixels, e.g. cell 10 and width 25 leave
        // node 3 with none.
        count[static_cast<std::size_t>(i)] = double(std::max<std::int64_t>(0, end - first));
    }
    return count;
}

} // namespace

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string MethodLine(const CMapModel& model, const char* unit) {
    std::string line = std::string("method ") + MethodName(model.Method()) +
                       (model.Automatic() ? " (auto)" : "");
    // The first score's count of predicted points stands for every method; 0 means no point could
    // be left out.
    const std::size_t n = model.Scores().empty() ? 0 : model.Scores().front().predicted;
    if (n == 0)
        return line + "; no point has another within the radius to leave out";
    line += "; leave-one-out rmse";
    const char* separator = " ";
    // The first method is preceded by a space, each later one by a comma.
    for (const MethodScore& score : model.Scores()) {
        line += separator + std::string(MethodName(score.method)) + " " + Fixed(score.rmseDb, 1) +
                " " + unit;
        separator = ", ";
    }
    return line + " over " + std::to_string(n) + (n == 1 ? " point" : " points");
}

std::optional<double> NodeValueAt(const std::vector<double>& values, const GridSize& grid, int x,
                                  int y) {
    // Negative coordinates, a cell below 1 or values not sized to the grid give nothing.
    if (x < 0 || y < 0 || grid.cell <= 0 ||
        values.size() != static_cast<std::size_t>(grid.columns) * grid.rows)
        return std::nullopt;
    // The nearest node, as the picture finds it: round(x / cell).
    const int i = (x + grid.cell / 2) / grid.cell, j = (y + grid.cell / 2) / grid.cell;
    // With cell 10, x = 14 rounds to column 1 and x = 15 to column 2; pixels past the last node
    // give nothing.
    if (i >= grid.columns || j >= grid.rows)
        return std::nullopt;
    const double v = values[static_cast<std::size_t>(j) * grid.columns + i];
    return v == v ? std::optional<double>(v) : std::nullopt;
}

std::vector<PointSample> MarkedPoints(std::vector<PointSample> points,
                                      const std::vector<double>& values, const GridSize& grid,
                                      const MapSettings& settings, bool bDifference) {
    // Only points that do not show their own value take the map's; a point off the grid or on a
    // node without a value is left with none.
    if (!PointsShowOwnValues(settings, bDifference))
        for (PointSample& p : points)
            p.value = NodeValueAt(values, grid, p.x, p.y);
    return points;
}

CoveredArea CoveredAreaOf(const std::vector<double>& values, const GridSize& grid, double level,
                          int width, int height) {
    // A span of one level always yields one area, so front exists.
    return CoveredAreasOf(values, grid, std::span(&level, 1), width, height).front();
}

std::vector<CoveredArea> CoveredAreasOf(const std::vector<double>& values, const GridSize& grid,
                                        std::span<const double> levels, int width, int height) {
    CoveredArea area;
    // A negative width or height counts as 0 plan pixels.
    area.planPixels = double(std::max(width, 0)) * std::max(height, 0);
    std::vector<CoveredArea> areas(levels.size(), area);
    // Values not sized to the grid leave every area with nothing mapped or covered, only the
    // plan's pixels.
    if (values.size() != static_cast<std::size_t>(grid.columns) * grid.rows)
        return areas;
    const std::vector<double> xs = PixelsPerNode(grid.columns, grid.cell, width);
    const std::vector<double> ys = PixelsPerNode(grid.rows, grid.cell, height);
    // Each level's sums add the same nodes in the same order as one pass for it alone.
    double mapped = 0;
    std::vector<double> covered(levels.size(), 0.0);
    for (int j = 0; j < grid.rows; ++j)
        for (int i = 0; i < grid.columns; ++i) {
            const double v = values[static_cast<std::size_t>(j) * grid.columns + i];
            if (v != v)
                continue;
            // A node stands for its column's pixel count times its row's, 0 when it lies beyond
            // the plan.
            const double pixels = xs[static_cast<std::size_t>(i)] * ys[static_cast<std::size_t>(j)];
            mapped += pixels;
            for (std::size_t l = 0; l < levels.size(); ++l)
                if (v >= levels[l])
                    covered[l] += pixels;
        }
    for (std::size_t l = 0; l < levels.size(); ++l) {
        areas[l].mappedPixels = mapped;
        areas[l].coveredPixels = covered[l];
    }
    return areas;
}

std::string CoveredText(const CoveredArea& area, double level, const std::string& unit,
                        std::optional<double> metresPerPixel) {
    const std::string at = "at or above " + Fixed(level, 0) + " " + unit;
    const std::string percent = Fixed(area.Percent(), 1) + " %";
    if (!metresPerPixel) {
        // Without a scale the mapped share of the plan is given instead of square metres; an empty
        // plan gives 0.
        const double mapped =
            area.planPixels > 0 ? 100.0 * area.mappedPixels / area.planPixels : 0.0;
        return percent + " of the area mapped " + at + "; mapped " + Fixed(mapped, 1) +
               " % of the plan (no scale set)";
    }
    // Pixel counts become square metres through the squared scale, e.g. 0.05 m per pixel makes
    // each pixel 0.0025 m².
    const double m2 = *metresPerPixel * *metresPerPixel;
    return Fixed(area.coveredPixels * m2, 0) + " m² of the " + Fixed(area.mappedPixels * m2, 0) +
           " m² mapped (" + percent + ") " + at + "; plan " + Fixed(area.planPixels * m2, 0) +
           " m²";
}

} // namespace wabrin
