// What a thread of CMapModel keeps between nodes: the neighbours found and the kriging
// system of the last set of samples, reused while the next node has the same set.
#pragma once

#include "coverage/MapModel.h"

namespace wabrin {

struct CMapModel::Scratch {
    std::vector<Neighbour> near;
    std::vector<Neighbour> block; // the samples a block of nodes may use
    std::vector<Neighbour> ring;  // those of them not within R of every node of the block
    std::vector<Neighbour> fitNear;
    std::vector<GridSample> fitSamples;
    std::vector<Neighbour> chosen;
    std::vector<int> key, systemKey;
    std::vector<KrigingPoint> points;
    std::vector<double> cov;
    CKrigingSystem system;
    bool bSystem = false;
    // What the system was built of.
    const void* systemField = nullptr;
    const double* systemOffsets = nullptr;
};

} // namespace wabrin
