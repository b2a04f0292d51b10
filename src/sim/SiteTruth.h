// The ground truth of a simulated site: at each node of a map's grid, the expectation of
// a metric as the board would measure it there, with the randomness of the readings
// (who is on air, the fading) averaged out. Computed, not sampled: at a position the
// readings of a channel follow a known law (a mixture over which transmitters are on
// air, each part log-normal over the noise), and every metric is a functional of it.
#pragma once

#include "coverage/Channels.h"
#include "coverage/Grid.h"
#include "coverage/Metrics.h"
#include "sim/SiteField.h"

#include <cstdint>
#include <vector>

namespace wabrin {

struct TruthOptions {
    Metric metric = Metric::Peak;
    ChannelSelection selection = ChannelSelection::All();
    double thresholdDbm = kDefaultThresholdDbm;
    // The channels the walk sweeps (frequencies, 50 kHz units): the pooled metrics pool
    // those of them the selection takes. Empty: every channel of the board's table.
    std::vector<std::uint32_t> swept;
    int recordsPerChannel = 200; // readings of a channel per sweep: the peak's sample size
};

// Whether the truth knows the metric (the powers and occupancy; not the range powers).
bool TruthHasMetric(Metric metric);

// The expected metric at a position in metres (dBm, percent for occupancy); NaN when the
// selection takes no swept channel.
double TruthAt(const CSiteField& field, double x, double y, const TruthOptions& options);

// TruthAt at every node of the grid (node (i, j) at plan pixel (i*cell, j*cell)), row
// major, on `threads` threads.
std::vector<double> TruthGrid(const CSiteField& field, const GridSize& size,
                              const TruthOptions& options, int threads);

} // namespace wabrin
