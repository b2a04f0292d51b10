/*
 * Compares a map's node values with the true values node by node and formats the result. Each loop
 * stops at the shorter of its vectors and skips any node where an input is NaN, so only nodes with
 * every value present count.
 */
#include "coverage/MapError.h"

#include <cmath>
#include <cstdio>

namespace wabrin {

MapError CompareWithTruth(const std::vector<double>& map, const std::vector<double>& truth,
                          double level) {
    MapError e;
    e.level = level;
    double sum2 = 0, sumAbs = 0, sum = 0;
    std::size_t agree = 0;
    for (std::size_t i = 0; i < map.size() && i < truth.size(); ++i) {
        if (std::isnan(map[i]) || std::isnan(truth[i]))
            continue;
        const double d = map[i] - truth[i];
        ++e.nodes;
        sum += d;
        sumAbs += std::abs(d);
        sum2 += d * d;
        // Agreement means both are at or above the level or both below it.
        agree += (map[i] >= level) == (truth[i] >= level);
    }
    // With no common node every statistic stays 0.
    if (e.nodes) {
        const double n = static_cast<double>(e.nodes);
        e.rmseDb = std::sqrt(sum2 / n);
        e.maeDb = sumAbs / n;
        e.biasDb = sum / n;
        e.agreePercent = 100.0 * static_cast<double>(agree) / n;
    }
    return e;
}

double WithinTwoSigmaPercent(const std::vector<double>& map, const std::vector<double>& truth,
                             const std::vector<double>& uncertainty) {
    std::size_t n = 0, within = 0;
    for (std::size_t i = 0; i < map.size() && i < truth.size() && i < uncertainty.size(); ++i) {
        if (std::isnan(map[i]) || std::isnan(truth[i]) || std::isnan(uncertainty[i]))
            continue;
        ++n;
        // The bound is inclusive, so an error of exactly two uncertainties counts as within.
        within += std::abs(map[i] - truth[i]) <= 2 * uncertainty[i];
    }
    // No node with all three values gives 0 rather than a division by zero.
    return n ? 100.0 * static_cast<double>(within) / static_cast<double>(n) : 0.0;
}

std::string MapErrorLine(const MapError& e, const char* unit) {
    auto one = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", v);
        // A value that rounds to -0.0 is written 0.0.
        return std::string(text) == "-0.0" ? std::string("0.0") : std::string(text);
    };
    char level[32];
    // %g writes -67 as "-67" and -67.5 as "-67.5".
    std::snprintf(level, sizeof level, "%g", e.level);
    return "rmse " + one(e.rmseDb) + " dB; mae " + one(e.maeDb) + " dB; bias " + one(e.biasDb) +
           " dB; agree " + one(e.agreePercent) + " % at " + level + " " + unit;
}

} // namespace wabrin
