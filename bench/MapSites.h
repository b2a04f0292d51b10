// The simulated sites the map methods are measured on: the sample floor's and two more on
// its footprint, with their truth of the peak on the map's grid and seeded walks over them.
#pragma once

#include "coverage/MapError.h"
#include "coverage/MapModel.h"
#include "link/ChannelTable.h"
#include "sim/SiteTruth.h"
#include "sim/SiteWalk.h"

#include <algorithm>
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
};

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
    return {name, std::move(field), std::move(truth)};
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
