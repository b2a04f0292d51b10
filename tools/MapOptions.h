// The map options wabrin-tool map and wabrin-tool report share: which metric of which
// channels, interpolated on which grid, coloured how.
#pragma once

#include "coverage/Channels.h"
#include "coverage/ColourScale.h"
#include "coverage/Metrics.h"

#include <optional>
#include <string>
#include <utility>

namespace wabrin::tool {

struct MapOptions {
    Metric metric = Metric::Peak;
    std::optional<int> channel;                     // --channel N
    std::optional<ChannelSelection> band;           // --band 2.4|5
    int nRadius = 150;                              // plan pixels
    int nCell = 4;                                  // plan pixels
    double threshold = kDefaultThresholdDbm;        // occupancy
    std::optional<std::pair<double, double>> scale; // none: the map's default
    bool bAutoScale = false;
    bool bBands = false;
    double opacity = kDefaultOpacity;
};

// Whether arg names one of the options above; each takes a value.
bool IsMapOption(const std::string& arg);
// Takes the option's value into o. Empty text: taken; otherwise what is wrong.
std::string ParseMapOption(const std::string& arg, const std::string& value, MapOptions& o);

// The channels chosen into selection. Empty text: chosen; otherwise what is wrong with
// --channel and --band.
std::string SelectChannels(const MapOptions& o, ChannelSelection& selection);
// How a title names them: "channel 6", "2.4 GHz", "all channels".
std::string SelectionName(const MapOptions& o);

} // namespace wabrin::tool
