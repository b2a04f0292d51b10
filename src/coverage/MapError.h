// How far a map lies from the truth it estimates (a simulated site's expected values on
// the same grid): error statistics over the nodes where both have a value.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wabrin {

// The level of "agree" by default: -67 dBm, the usual design level for voice and video
// over Wi-Fi.
constexpr double kDefaultAgreeDbm = -67.0;

struct MapError {
    std::size_t nodes = 0; // where map and truth both have a value
    double rmseDb = 0;
    double maeDb = 0;
    double biasDb = 0;       // mean of map - truth
    double agreePercent = 0; // nodes where "at or above level" is the same in both
    double level = 0;
};
MapError CompareWithTruth(const std::vector<double>& map, const std::vector<double>& truth,
                          double level);

// The share of nodes, in percent, where |map - truth| <= 2 x uncertainty, over the nodes
// where all three have a value: for a calibrated uncertainty (about one standard deviation
// of the error) about 95 %.
double WithinTwoSigmaPercent(const std::vector<double>& map, const std::vector<double>& truth,
                             const std::vector<double>& uncertainty);

// "rmse R dB; mae M dB; bias B dB; agree A % at L UNIT", one decimal each (L as given).
std::string MapErrorLine(const MapError& error, const char* unit);

} // namespace wabrin
