// The trend of the model method: the transmitters a survey's readings imply, fitted from
// the readings alone. A few sources, each at (x, y) with its level at one radius's
// distance, share one distance exponent n (the log-distance model of indoor propagation,
// the distance term of ITU-R P.1238 and of the multi-wall model), and their powers add:
//
//   trend(x, y) = 10 log10 sum_k 10^((P_k - 10 n log10(max(d_k, d0) / R)) / 10)
//
// d0 the distance nearer than which the model is not trusted. With the plan's walls (its
// dark lines, CWallMap) each source's level also loses L dB for every drawn wall on the
// straight path, L fitted too: the multi-wall model. The sum of powers is smooth,
// and where one source dominates (the strongest channel of a peak map) it is that
// source's level. Fitted by Levenberg-Marquardt with Huber weights (a reading behind a
// wall or in a doorway does not drag the sources), sources added one at a time where the
// readings stand highest above the fit while an information criterion says they help.
#pragma once

#include "coverage/Grid.h"
#include "coverage/WallMap.h"

#include <memory>
#include <vector>

namespace wabrin {

struct PathSource {
    double x = 0, y = 0; // plan pixels
    double level = 0;    // dB at a radius's distance
};

struct SourceTrend {
    std::vector<PathSource> sources; // none: the readings' robust mean, flat
    double exponent = 3;
    double wallLoss = 0;                    // dB per drawn wall crossed
    std::shared_ptr<const CWallMap> pWalls; // none: no wall term
    double flat = 0;                        // the level without a source
    double radius = 1;                      // R, plan pixels
    double nearest = 0.2;                   // d0 in radii
    // The trend at a position (plan pixels).
    double At(double x, double y) const;
    // The walls between source k and a position.
    int Crossings(std::size_t k, double x, double y) const {
        return pWalls ? pWalls->Crossings(sources[k].x, sources[k].y, x, y) : 0;
    }
};

// The most sources a fit may use: at least kSamplesPerSource readings for each.
inline constexpr int kMaxSources = 8;
inline constexpr int kSamplesPerSource = 5;

// Fits the sources to the samples; radius in plan pixels (at least 1); with walls, their
// loss too.
SourceTrend FitSourceTrend(const std::vector<GridSample>& samples, int radius,
                           std::shared_ptr<const CWallMap> pWalls = nullptr);
// The same sources fitted again to other samples, starting where `start` stands: the
// trend of a fold of the cross-validation. Their places are kept, or with bMovePlaces each
// moved in turn to the place of the lattice over the samples that fits them best.
SourceTrend RefitSourceTrend(const SourceTrend& start, const std::vector<GridSample>& samples,
                             bool bMovePlaces = false);

} // namespace wabrin
