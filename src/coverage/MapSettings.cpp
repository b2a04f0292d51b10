/*
 * Turns map options into MapSettings and derives from them the grid's lengths in plan pixels, the
 * texts that name a map, and its colour scale. ParseMapOption takes one option and value per call,
 * after IsMapOption has accepted the option's name, and changes only the fields that option sets,
 * so a later option overrides an earlier one. The exception is --channel and --band, which refuse
 * each other whichever comes second. RadiusPixels and CellPixels turn metres into pixels through
 * metresPerPixel, and SameGrid compares those pixel figures, so a caller can tell a change of the
 * grid's values from a change of its colours only.
 */
#include "coverage/MapSettings.h"

#include "platform/ParseNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace wabrin {
namespace {

// The names IsMapOption accepts; each is followed by a value.
constexpr const char* kMapOptions[] = {"--metric", "--channel", "--band",
                                       "--radius", "--cell",    "--threshold",
                                       "--scale",  "--colours", "--opacity",
                                       "--method"};

// Accepts only whole numbers from lo to hi: with lo 1, "3" gives 3, while "3.5" fails the floor
// test and "0" fails the range.
bool ParseWhole(const std::string& text, int lo, int hi, int& value) {
    const std::optional<double> v = ParseNumber(text);
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi)
        return false;
    value = static_cast<int>(*v);
    return true;
}

// "5m" or "0.1 m": metres; a plain whole number: plan pixels.
std::optional<MapLength> ParseLength(const std::string& text) {
    // A trailing 'm' means metres, and spaces before it are dropped, so "0.1 m" gives 0.1; the
    // negated comparison also turns away a value that is not greater than 0 for any reason.
    if (!text.empty() && text.back() == 'm') {
        std::string number = text.substr(0, text.size() - 1);
        while (!number.empty() && number.back() == ' ')
            number.pop_back();
        const std::optional<double> metres = ParseNumber(number);
        if (!metres || !(*metres > 0) || *metres > 100000)
            return std::nullopt;
        return MapLength{*metres, true};
    }
    // Without the 'm', only a whole pixel count from 1 to 100000 is accepted, so "5.5" fails.
    int pixels = 0;
    if (!ParseWhole(text, 1, 100000, pixels))
        return std::nullopt;
    return MapLength{double(pixels), false};
}

// With no length given, the default is in metres when the plan has a scale and in pixels
// otherwise. Metres are divided by the scale, rounded and clamped to 1..1e6: 5 m at 0.02 m per
// pixel gives 250, and 0.1 m at 0.5 m per pixel rounds to 0 and becomes 1. A metre length without
// a positive scale counts as that many pixels, truncated, at least 1.
int Pixels(const std::optional<MapLength>& length, std::optional<double> metresPerPixel,
           int defaultPixels, double defaultMetres) {
    const MapLength l = length.value_or(metresPerPixel ? MapLength{defaultMetres, true}
                                                       : MapLength{double(defaultPixels), false});
    if (!l.bMetres || !metresPerPixel || !(*metresPerPixel > 0))
        return std::max(1, static_cast<int>(l.value));
    const double pixels = std::round(l.value / *metresPerPixel);
    return static_cast<int>(std::clamp(pixels, 1.0, 1e6));
}

// %g drops trailing zeros: 5 gives "5 m", 0.1 gives "0.1 m".
std::string Metres(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g m", v);
    return text;
}

// Two selections match when both their kind and their frequency match.
bool SameSelection(const ChannelSelection& a, const ChannelSelection& b) {
    return a.GetKind() == b.GetKind() && a.Frequency() == b.Frequency();
}

} // namespace

int MapSettings::RadiusPixels() const {
    return Pixels(radius, metresPerPixel, kDefaultRadiusPixels, kDefaultRadiusMetres);
}

int MapSettings::CellPixels() const {
    return Pixels(cell, metresPerPixel, kDefaultCellPixels, kDefaultCellMetres);
}

// With a scale, every length can be converted; without one, only a length given in metres is a
// problem, and the radius is reported before the cell.
std::string MapSettings::Problem() const {
    if (InMetres())
        return {};
    if (radius && radius->bMetres)
        return "--radius in metres needs the plan's scale";
    if (cell && cell->bMetres)
        return "--cell in metres needs the plan's scale";
    return {};
}

// Compares pixel figures, so "5m" at 0.02 m per pixel and a radius of 250 pixels make the same
// grid. NeedsUncertainty and bMarkNext are compared because fading or marking the next point needs
// the uncertainty computed even when bUncertainty is equal. Scale, colours and opacity are left
// out because they only colour the grid.
bool MapSettings::SameGrid(const MapSettings& other) const {
    return metric == other.metric && SameSelection(selection, other.selection) &&
           RadiusPixels() == other.RadiusPixels() && CellPixels() == other.CellPixels() &&
           threshold == other.threshold && method == other.method &&
           bUncertainty == other.bUncertainty && NeedsUncertainty() == other.NeedsUncertainty() &&
           bMarkNext == other.bMarkNext;
}

// An uncertainty map is in dB whatever the metric.
const char* MapUnit(const MapSettings& settings) {
    return settings.bUncertainty ? "dB" : MetricUnit(settings.metric);
}

std::string MethodText(const MapSettings& settings) {
    return settings.method ? MethodName(*settings.method) : "auto";
}

std::string SelectionName(const MapSettings& settings) {
    switch (settings.selection.GetKind()) {
    case ChannelSelection::Kind::All:
        return "all channels";
    case ChannelSelection::Kind::Band24:
        return "2.4 GHz";
    case ChannelSelection::Kind::Band5:
        return "5 GHz";
    case ChannelSelection::Kind::Channel:
        // A single channel falls through to its board number, which --channel stores.
        break;
    }
    return "channel " + std::to_string(settings.nChannel);
}

std::string NotMeasuredText(const MapSettings& settings, const std::string& where) {
    const std::string tail = " was not measured in " + where + ".";
    switch (settings.selection.GetKind()) {
    case ChannelSelection::Kind::All:
        return "No channel was measured in " + where + ".";
    case ChannelSelection::Kind::Band24:
        return "The 2.4 GHz band" + tail;
    case ChannelSelection::Kind::Band5:
        return "The 5 GHz band" + tail;
    case ChannelSelection::Kind::Channel:
        break;
    }
    return "Channel " + std::to_string(settings.nChannel) + tail;
}

// For example, "uncertainty of peak, channel 6, after minus before".
std::string MapTitle(const MapSettings& settings, bool bDifference) {
    const std::string title = std::string(settings.bUncertainty ? "uncertainty of " : "") +
                              MetricName(settings.metric) + ", " + SelectionName(settings);
    return bDifference ? title + ", after minus before" : title;
}

std::string RadiusText(const MapSettings& settings) {
    // Metres are shown only when the plan has a scale and the radius was given in metres or left
    // to default; otherwise the text gives the pixels actually used.
    if (settings.InMetres() && (!settings.radius || settings.radius->bMetres))
        return Metres(settings.radius ? settings.radius->value : kDefaultRadiusMetres);
    return std::to_string(settings.RadiusPixels()) + " plan pixels";
}

std::string CellText(const MapSettings& settings) {
    if (settings.InMetres() && (!settings.cell || settings.cell->bMetres))
        return Metres(settings.cell ? settings.cell->value : kDefaultCellMetres);
    return std::to_string(settings.CellPixels()) + " pixels";
}

std::pair<double, double> DefaultScale(Metric metric, bool bDifference) {
    // An occupancy difference is in percentage points and any other difference is in dB, both
    // symmetric about 0.
    if (bDifference && metric == Metric::Occupancy)
        return {-kDefaultDifferencePoints, kDefaultDifferencePoints};
    if (bDifference)
        return {-kDefaultDifferenceDb, kDefaultDifferenceDb};
    if (metric == Metric::Occupancy)
        return {0.0, 100.0};
    return {kDefaultScaleMin, kDefaultScaleMax};
}

CColourScale MapScale(const MapSettings& settings, bool bDifference,
                      const std::vector<double>& values) {
    const bool bOccupancy = settings.metric == Metric::Occupancy;
    // An uncertainty map that is not a comparison is always continuous; without a scale given it
    // runs from 0 to kDefaultUncertaintyScaleDb.
    if (settings.bUncertainty && !bDifference) {
        if (settings.bAutoScale)
            return CColourScale::Automatic(CColourScale::Kind::Continuous, values,
                                           settings.opacity);
        const auto [lo, hi] = settings.scale.value_or(std::pair{0.0, kDefaultUncertaintyScaleDb});
        return CColourScale(CColourScale::Kind::Continuous, lo, hi, settings.opacity);
    }
    // A comparison diverges, with less counted as better for occupancy; otherwise bands or
    // continuous, as --colours chose.
    const CColourScale::Kind kind =
        bDifference ? (bOccupancy ? CColourScale::Kind::DivergingLessIsBetter
                                  : CColourScale::Kind::Diverging)
        : settings.bBands
            ? (bOccupancy ? CColourScale::Kind::OccupancyBands : CColourScale::Kind::Bands)
            : CColourScale::Kind::Continuous;
    // An automatic scale is fitted to the values drawn and overrides any MIN,MAX given.
    if (settings.bAutoScale)
        return CColourScale::Automatic(kind, values, settings.opacity);
    const auto [lo, hi] = settings.scale.value_or(DefaultScale(settings.metric, bDifference));
    return CColourScale(kind, lo, hi, settings.opacity);
}

bool IsMapOption(const std::string& arg) {
    return std::find(std::begin(kMapOptions), std::end(kMapOptions), arg) != std::end(kMapOptions);
}

std::string ParseMapOption(const std::string& arg, const std::string& value, MapSettings& s,
                           const ChannelFrequencyLookup& frequencyOf) {
    // Builds messages such as "--band needs 2.4 or 5".
    auto needs = [&](const char* what) { return arg + " needs " + what; };
    // Read before any change, so the exclusion checks see the selection left by earlier options.
    const auto kind = s.selection.GetKind();
    // Tested before the general --metric branch: "uncertainty" only sets bUncertainty and keeps
    // the metric, whether the default peak or one named by an earlier --metric.
    if (arg == "--metric" && value == "uncertainty") {
        s.bUncertainty = true;
    } else if (arg == "--method") {
        // Clearing the method leaves the choice to leave-one-out.
        if (value == "auto") {
            s.method.reset();
            return {};
        }
        const std::optional<MapMethod> m = ParseMethod(value);
        if (!m)
            return needs("shepard, quadratic, kriging, model or auto");
        s.method = m;
    } else if (arg == "--metric") {
        const std::optional<Metric> m = ParseMetric(value);
        if (!m)
            return "unknown metric '" + value + "'";
        s.metric = *m;
    } else if (arg == "--channel") {
        int n;
        if (!ParseWhole(value, 1, 65535, n))
            return needs("a channel number");
        if (kind == ChannelSelection::Kind::Band24 || kind == ChannelSelection::Kind::Band5)
            return "--channel and --band exclude each other";
        // The number must be one the board sweeps; the selection keeps its frequency, and nChannel
        // keeps the number for titles and texts.
        const std::optional<std::uint32_t> frequency = frequencyOf(n);
        if (!frequency)
            return "channel " + std::to_string(n) + " is not a channel the board sweeps";
        s.selection = ChannelSelection::Channel(*frequency);
        s.nChannel = n;
    } else if (arg == "--band") {
        if (value != "2.4" && value != "5")
            return needs("2.4 or 5");
        if (kind == ChannelSelection::Kind::Channel)
            return "--channel and --band exclude each other";
        s.selection = value == "5" ? ChannelSelection::Band5() : ChannelSelection::Band24();
        // A band has no single channel number.
        s.nChannel = 0;
    } else if (arg == "--radius" || arg == "--cell") {
        const std::optional<MapLength> length = ParseLength(value);
        if (!length)
            return needs("a whole number of plan pixels, 1 or more, or metres such as 5m");
        (arg == "--radius" ? s.radius : s.cell) = length;
    } else if (arg == "--threshold") {
        const std::optional<double> threshold = ParseNumber(value);
        if (!threshold)
            return needs("a power in dBm");
        s.threshold = *threshold;
    } else if (arg == "--scale") {
        // "auto" keeps any earlier MIN,MAX in scale; an explicit pair clears bAutoScale.
        if (value == "auto") {
            s.bAutoScale = true;
            return {};
        }
        // Splits at the first comma: "-95,-30" gives -95 and -30. A missing comma, an unparsable
        // side, or MIN not below MAX fails.
        const std::size_t comma = value.find(',');
        const std::optional<double> lo =
            comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, comma));
        const std::optional<double> hi =
            comma == std::string::npos ? std::nullopt : ParseNumber(value.substr(comma + 1));
        if (!lo || !hi || !(*lo < *hi))
            return needs("MIN,MAX with MIN below MAX, or auto");
        s.scale = std::make_pair(*lo, *hi);
        s.bAutoScale = false;
    } else if (arg == "--colours") {
        if (value != "continuous" && value != "bands")
            return needs("continuous or bands");
        s.bBands = value == "bands";
    } else if (arg == "--opacity") {
        const std::optional<double> opacity = ParseNumber(value);
        // Opacity runs from 0 to 1 inclusive.
        if (!opacity || *opacity < 0 || *opacity > 1)
            return needs("a number from 0 to 1");
        s.opacity = *opacity;
    } else {
        // Reached by any name outside kMapOptions, so a caller that skipped IsMapOption still gets
        // a message.
        return "unknown option '" + arg + "'";
    }
    return {};
}

} // namespace wabrin
