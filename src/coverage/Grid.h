// The interpolated coverage grid: nodes at multiples of a cell size in plan pixels (node
// (i, j) at plan pixel (i*cell, j*cell)), each the local Shepard average of the samples
// within a radius R with compactly supported Franke-Little weights ((R-d)/(R d))^2. A
// node on a sample takes that sample's value (the mean of the samples there), a node with
// no sample closer than R has no value, and every value lies within the range of the
// samples within R of its node.
//
// Each node keeps its weighted sums in sample order, so adding a sample touches only the
// nodes within R of it, and removing one recomputes just those nodes from the samples
// near it: either way the grid equals a full recompute bit for bit.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace wabrin {

struct GridSize {
    int columns = 0;
    int rows = 0;
    int cell = 1; // plan pixels between nodes
};

// Nodes from plan pixel (0, 0) until the last one reaches maxX and maxY (the extent of
// the points when there is no plan).
GridSize GridReaching(int maxX, int maxY, int cell);
// Nodes on the pixels of a plan of width x height.
GridSize GridOnPlan(int width, int height, int cell);

struct GridSample {
    int x = 0; // plan pixels
    int y = 0;
    double value = 0;
};

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

class CCoverageGrid {
public:
    // radius in plan pixels, at least 1.
    CCoverageGrid(GridSize size, int radius);

    // Replaces the samples (ids 0..n-1 in order) and recomputes every node, on every core.
    void SetSamples(const std::vector<GridSample>& samples);
    // Adds a sample and updates the nodes within the radius of it; returns its id.
    int AddSample(const GridSample& sample);
    // Removes the sample of that id (a removed or unknown id changes nothing).
    void RemoveSample(int id);

    const GridSize& Size() const { return m_size; }
    int Radius() const { return m_nRadius; }
    // kNoValue (NaN) where no sample lies within the radius.
    double Value(int column, int row) const {
        return m_values[static_cast<std::size_t>(row) * m_size.columns + column];
    }
    // Row-major (row outer), columns x rows.
    const std::vector<double>& Values() const { return m_values; }
    int LiveSampleCount() const { return m_nLive; }

private:
    struct Node {
        double sumW = 0;
        double sumWV = 0;
        double exactSum = 0; // samples exactly on the node
        std::int32_t count = 0;
        std::int32_t exactCount = 0;
    };
    struct Range {
        int begin, end; // [begin, end)
    };
    // Nodes closer than the radius to coordinate c along an axis of n nodes.
    Range NodesNear(int c, int n) const;
    double Weight(std::int64_t d2) const;
    // Adds sample id to the nodes of rows [rowBegin, rowEnd); with pOnly, only to the
    // nodes closer than the radius to that point.
    void Splat(const GridSample& s, int rowBegin, int rowEnd, const GridSample* pOnly);
    void UpdateValues(Range columns, Range rows);
    void Recompute(int rowBegin, int rowEnd);

    GridSize m_size;
    int m_nRadius;
    std::int64_t m_nRadius2;
    std::vector<double> m_weights; // by squared distance, when the radius is small enough
    std::vector<GridSample> m_samples;
    std::vector<bool> m_live;
    int m_nLive = 0;
    std::vector<Node> m_nodes;
    std::vector<double> m_values;
};

} // namespace wabrin
