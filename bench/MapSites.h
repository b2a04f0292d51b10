// The simulated sites the map methods are measured on: the sample floor's and two more on
// its footprint, with their truth of the peak on the map's grid and seeded walks over them.
#pragma once

#include "coverage/MapError.h"
#include "coverage/MapModel.h"
#include "coverage/WallMap.h"
#include "link/ChannelTable.h"
#include "sim/SiteTruth.h"
#include "sim/SiteWalk.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wabrin::bench {

// res/sample.qpf: 1400 x 1000 pixels at 2 cm; the map's defaults there: cell 0.1 m, radius 5 m.
constexpr int kPlanWidth = 1400, kPlanHeight = 1000, kCell = 5, kRadius = 250;
constexpr int kRecords = 300; // per channel: what a walk of five channels gets
// Inside the outer walls, in metres.
constexpr WalkArea kFloor{0.8, 0.8, 27.2, 19.2};

inline std::vector<std::uint32_t> SweptChannels() {
    std::vector<std::uint32_t> swept;
    for (const ChannelEntry& e : ChannelTable)
        if (e.channel == 1 || e.channel == 6 || e.channel == 11 || e.channel == 36 ||
            e.channel == 149)
            swept.push_back(e.frequency);
    return swept;
}

struct MapSite {
    std::string name;
    CSiteField field;
    std::vector<double> truth; // the peak on the grid
    // The walls of the plan a surveyor has of the site (its walls drawn, doorways as gaps,
    // without their materials), as map --projection finds them in the picture.
    std::shared_ptr<const CWallMap> pWalls;
};

// The site's walls drawn black, 9 pixels (18 cm) thick as on the sample plan, on white,
// read back by WallsOfPicture as the tool reads a plan.
inline std::shared_ptr<const CWallMap> DrawnWalls(const SiteModel& model) {
    constexpr int kHalf = 4;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kPlanWidth) * kPlanHeight, 255);
    for (const SimWall& w : model.walls) {
        const double x0 = w.x1 / model.metresPerPixel, y0 = w.y1 / model.metresPerPixel;
        const double x1 = w.x2 / model.metresPerPixel, y1 = w.y2 / model.metresPerPixel;
        const int steps =
            static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
        for (int k = 0; k <= steps; ++k) {
            const double t = steps ? double(k) / steps : 0.0;
            const int cx = static_cast<int>(std::lround(x0 + t * (x1 - x0)));
            const int cy = static_cast<int>(std::lround(y0 + t * (y1 - y0)));
            for (int y = std::max(0, cy - kHalf); y <= std::min(kPlanHeight - 1, cy + kHalf); ++y)
                for (int x = std::max(0, cx - kHalf); x <= std::min(kPlanWidth - 1, cx + kHalf);
                     ++x)
                    grey[static_cast<std::size_t>(y) * kPlanWidth + x] = 0;
        }
    }
    return std::make_shared<const CWallMap>(
        WallsOfPicture(kPlanWidth, kPlanHeight, grey, kThinnestWallPixels));
}

inline GridSize MapGrid() {
    return GridOnPlan(kPlanWidth, kPlanHeight, kCell);
}

inline MapSite LoadSite(const std::string& name, const std::string& file) {
    const Result<SiteModel> model = ReadSiteModel(std::string(WABRIN_SOURCE_DIR "/res/") + file);
    if (!model)
        throw std::runtime_error("cannot read " + file);
    CSiteField field(model.value());
    TruthOptions o;
    o.swept = SweptChannels();
    o.recordsPerChannel = kRecords;
    std::vector<double> truth = TruthGrid(
        field, MapGrid(), o, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    return {name, std::move(field), std::move(truth), DrawnWalls(model.value())};
}

// The truth where the node lies on the floor (inside the outer walls), NaN elsewhere: what
// the errors are measured over.
inline std::vector<double> OnFloor(const std::vector<double>& values, double metresPerPixel) {
    std::vector<double> out(values.size(), kNoValue);
    const GridSize g = MapGrid();
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.columns; ++i) {
            const double x = i * g.cell * metresPerPixel, y = j * g.cell * metresPerPixel;
            if (x >= kFloor.left && x <= kFloor.right && y >= kFloor.top && y <= kFloor.bottom)
                out[static_cast<std::size_t>(j) * g.columns + i] =
                    values[static_cast<std::size_t>(j) * g.columns + i];
        }
    return out;
}

} // namespace wabrin::bench
