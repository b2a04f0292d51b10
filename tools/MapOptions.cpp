/*
 * Parses and applies the map options that map and report share. IsMapOption tells whether a flag
 * is one of them, ParseMapOption checks one flag's value and stores it in MapOptions, and
 * SelectChannels then turns --channel or --band into a ChannelSelection through the board's
 * channel table. Each of these returns empty text on success and otherwise the problem, so a
 * caller can hand it straight to a usage error. SelectChannels has to run after every option is
 * parsed, because only there are --channel and --band checked against each other and the channel
 * number checked against the table.
 */
#include "MapOptions.h"

#include "ToolCommands.h"

#include "link/ChannelTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace wabrin::tool {
namespace {

// IsMapOption searches this list, and Map's parser rejects any flag it does not find. A flag that
// ParseMapOption handles must be listed here too.
constexpr const char* kMapOptions[] = {"--metric", "--channel", "--band",
                                       "--radius", "--cell",    "--threshold",
                                       "--scale",  "--colours", "--opacity"};

// Accepts only a whole number from lo to hi inclusive. A text that ParseNumber reads as 6.0 gives
// 6, while 6.5, or 0 when lo is 1, is refused. value is untouched on failure.
bool ParseWhole(const std::string& text, int lo, int hi, int& value) {
    const std::optional<double> v = ParseNumber(text);
    // The range is checked on the double before the cast, so a huge number cannot overflow the
    // int.
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi)
        return false;
    value = static_cast<int>(*v);
    return true;
}

} // namespace

bool IsMapOption(const std::string& arg) {
    return std::find(std::begin(kMapOptions), std::end(kMapOptions), arg) != std::end(kMapOptions);
}

// Each flag writes only its own field, and a flag given twice keeps its later value.
std::string ParseMapOption(const std::string& arg, const std::string& value, MapOptions& o) {
    auto needs = [&](const char* what) { return arg + " needs " + what; };
    if (arg == "--metric") {
        const std::optional<Metric> m = ParseMetric(value);
        if (!m)
            return "unknown metric '" + value + "'";
        o.metric = *m;
    } else if (arg == "--channel") {
        int n;
        if (!ParseWhole(value, 1, 65535, n))
            return needs("a channel number");
        o.channel = n;
    } else if (arg == "--band") {
        if (value != "2.4" && value != "5")
            return needs("2.4 or 5");
        o.band = value == "5" ? ChannelSelection::Band5() : ChannelSelection::Band24();
    } else if (arg == "--radius" || arg == "--cell") {
        // One check serves both flags and writes into whichever field the flag names.
        if (!ParseWhole(value, 1, 100000, arg == "--radius" ? o.nRadius : o.nCell))
            return needs("a whole number of plan pixels, 1 or more");
    } else if (arg == "--threshold") {
        const std::optional<double> threshold = ParseNumber(value);
        if (!threshold)
            return needs("a power in dBm");
        o.threshold = *threshold;
    } else if (arg == "--scale") {
        const std::size_t comma = value.find(',');
        // auto returns at once and leaves any MIN,MAX already in scale. A later MIN,MAX does not
        // clear bAutoScale either.
        if (value == "auto") {
            o.bAutoScale = true;
            return {};
        }
        // Both halves must parse, and MIN must be strictly below MAX. "-95,-30" gives (-95, -30),
        // while "5,5", "-30" and "-30,-95" are refused.
        const std::optional<double> lo =
            comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, comma));
        const std::optional<double> hi =
            comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(comma + 1));
        if (!lo || !hi || !(*lo < *hi))
            return needs("MIN,MAX with MIN below MAX, or auto");
        o.scale = std::make_pair(*lo, *hi);
    } else if (arg == "--colours") {
        if (value != "continuous" && value != "bands")
            return needs("continuous or bands");
        o.bBands = value == "bands";
    } else if (arg == "--opacity") {
        const std::optional<double> opacity = ParseNumber(value);
        // Both ends are allowed: 0 and 1 are taken.
        if (!opacity || *opacity < 0 || *opacity > 1)
            return needs("a number from 0 to 1");
        o.opacity = *opacity;
    } else {
        return "unknown option '" + arg + "'";
    }
    return {};
}

// --channel is looked up in ChannelTable and becomes that entry's frequency. With neither flag,
// every channel is chosen.
std::string SelectChannels(const MapOptions& o, ChannelSelection& selection) {
    if (o.channel && o.band)
        return "--channel and --band exclude each other";
    if (o.band) {
        selection = *o.band;
    } else if (o.channel) {
        const auto entry =
            std::find_if(ChannelTable.begin(), ChannelTable.end(),
                         [&](const ChannelEntry& e) { return e.channel == *o.channel; });
        if (entry == ChannelTable.end())
            return "channel " + std::to_string(*o.channel) + " is not a channel the board sweeps";
        selection = ChannelSelection::Channel(entry->frequency);
    } else {
        selection = ChannelSelection::All();
    }
    return {};
}

// Names the channel ahead of the band. The case where both are set is one that SelectChannels
// refuses.
std::string SelectionName(const MapOptions& o) {
    if (o.channel)
        return "channel " + std::to_string(*o.channel);
    if (o.band)
        return o.band->GetKind() == ChannelSelection::Kind::Band5 ? "5 GHz" : "2.4 GHz";
    return "all channels";
}

} // namespace wabrin::tool
