// What a coverage map is: which metric of which channels, interpolated within which
// radius on a grid of which cell, coloured how. One type with its defaults and one parser
// of its options, shared by the collector's coverage panel, wabrin-tool map and
// wabrin-tool report (the same option names everywhere), with the map's title and its
// colour scale.
#pragma once

#include "coverage/Channels.h"
#include "coverage/ColourScale.h"
#include "coverage/MapMethod.h"
#include "coverage/Metrics.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wabrin {

// Without a scale the radius and the cell are plan pixels; with one, metres, so that a
// map does not depend on the resolution of the plan's picture.
inline constexpr int kDefaultRadiusPixels = 150;
inline constexpr int kDefaultCellPixels = 4;
inline constexpr double kDefaultRadiusMetres = 5.0;
inline constexpr double kDefaultCellMetres = 0.1;
// A comparison's diverging scale, either way of 0.
inline constexpr double kDefaultDifferenceDb = 10.0;
// An occupancy comparison's, in percentage points.
inline constexpr double kDefaultDifferencePoints = 50.0;

// A length as given: plan pixels, or metres ("5m").
struct MapLength {
    double value = 0;
    bool bMetres = false;
    bool operator==(const MapLength&) const = default;
};

struct MapSettings {
    Metric metric = Metric::Peak;
    ChannelSelection selection = ChannelSelection::All();
    int nChannel = 0;                // the board's number of the one channel selected
    std::optional<MapLength> radius; // none: the default for the plan's unit
    std::optional<MapLength> cell;
    std::optional<double> metresPerPixel; // the plan's scale, when known
    double threshold = kDefaultThresholdDbm;
    std::optional<std::pair<double, double>> scale; // none: DefaultScale
    bool bAutoScale = false;
    bool bBands = false; // the markers' five colours instead of the continuous scale
    double opacity = kDefaultOpacity;
    // How the nodes are interpolated; none: auto, chosen by leave-one-out on the survey
    // (MapModelOptions).
    std::optional<MapMethod> method;
    // The map shows the uncertainty of the metric's map in dB instead of the metric.
    bool bUncertainty = false;
    // The collector's: nodes whose uncertainty is above this (dB) are drawn faded.
    std::optional<double> fadeAboveDb;
    // The collector's: mark where one more point would lower the uncertainty most.
    bool bMarkNext = false;
    // The collector's: while the map is on, the survey markers take the map's colour of
    // their value (MarkerValue) instead of the band of their peak.
    bool bMarkersFollow = true;

    // Whether the map needs each node's uncertainty.
    bool NeedsUncertainty() const { return bUncertainty || fadeAboveDb.has_value() || bMarkNext; }

    // Metres when the plan has a scale, plan pixels otherwise.
    bool InMetres() const { return metresPerPixel.has_value(); }
    // In plan pixels, at least 1. A length in metres without a scale counts as pixels;
    // Problem() tells of it first.
    int RadiusPixels() const;
    int CellPixels() const;
    // What is wrong with the settings for a plan of this scale (a length in metres
    // without one); empty when nothing.
    std::string Problem() const;
    // The settings that decide the grid's values (the others only its colours).
    bool SameGrid(const MapSettings& other) const;
};

// What a map of these settings is in: "dB" for the uncertainty, else the metric's unit.
const char* MapUnit(const MapSettings& settings);
// "auto" or the method's name.
std::string MethodText(const MapSettings& settings);

// How a title names the channels: "channel 6", "2.4 GHz", "all channels".
std::string SelectionName(const MapSettings& settings);
// What a survey without a reading of the selection says instead of a map: "Channel 2 was
// not measured in this survey.", "The 5 GHz band was not measured in this survey.", "No
// channel was measured in this survey."; where names another survey than "this survey".
std::string NotMeasuredText(const MapSettings& settings, const std::string& where = "this survey");
// "peak, all channels", "occupancy, channel 6"; ", after minus before" for a comparison;
// "uncertainty of peak, all channels".
std::string MapTitle(const MapSettings& settings, bool bDifference = false);
// "5 m" or "150 plan pixels", "0.1 m" or "4 pixels": the radius and the cell as used.
std::string RadiusText(const MapSettings& settings);
std::string CellText(const MapSettings& settings);

// The fixed scale of a metric: -95..-30 dBm, 0..100 % for occupancy, and -10..10 dB for a
// difference (-50..50 percentage points of occupancy); 0..10 dB for an uncertainty.
inline constexpr double kDefaultUncertaintyScaleDb = 10.0;
std::pair<double, double> DefaultScale(Metric metric, bool bDifference);
// The colours of a map of these settings; values (those drawn) for an automatic scale.
CColourScale MapScale(const MapSettings& settings, bool bDifference,
                      const std::vector<double>& values);

// The frequency (50 kHz units) of a channel the board sweeps; nothing for another number.
using ChannelFrequencyLookup = std::function<std::optional<std::uint32_t>(int channel)>;

// Whether arg names one of the map's options: --metric, --channel, --band, --radius,
// --cell, --threshold, --scale, --colours, --opacity, --method. Each takes a value.
// --metric uncertainty maps the uncertainty of the metric given otherwise (peak by default).
bool IsMapOption(const std::string& arg);
// Takes the option's value into settings. Empty text: taken; otherwise what is wrong.
std::string ParseMapOption(const std::string& arg, const std::string& value, MapSettings& settings,
                           const ChannelFrequencyLookup& frequencyOf);

} // namespace wabrin
