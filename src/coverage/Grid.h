// The interpolated coverage grid: nodes at multiples of a cell size in plan pixels (node
// (i, j) at plan pixel (i*cell, j*cell)), each the local Shepard average of the samples
// within a radius R with compactly supported Franke-Little weights ((R-d)/(R d))^2. A
// node on a sample takes that sample's value (the mean of the samples there), a node with
// no sample closer than R has no value, and every value lies within the range of the
// samples within R of its node.
//
// Every weight within R is positive, so a node has a value exactly when its sum of weights
// (or its count of samples on it) is not zero. Each node keeps its sums in sample order, so adding
// a sample touches only the nodes within R of it, and removing one recomputes just those nodes from
// the samples near it: either way the grid equals a full recompute bit for bit.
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
    // The weight of a sample at squared distance d2 (0 < d2 < radius^2) from a node, as
    // the nodes' sums take it.
    double Weight(std::int64_t d2) const;

private:
    struct Range {
        int begin, end; // [begin, end)
    };
    // Nodes closer than the radius to coordinate c along an axis of n nodes.
    Range NodesNear(int c, int n) const;
    // The nodes of row j closer than the radius to s (empty when none).
    Range RowSpan(const GridSample& s, int j) const;
    // Adds the sample to the nodes of rows [rowBegin, rowEnd) within the radius of it;
    // with pOnly, only to those also within the radius of that point.
    void Splat(const GridSample& s, int rowBegin, int rowEnd);
    void SplatNear(const GridSample& s, const GridSample& only);
    void AddToNode(std::size_t node, std::int64_t d2, double value);
    void ClearNodes(std::size_t begin, std::size_t end);
    void UpdateValues(Range columns, Range rows);
    void Recompute(int rowBegin, int rowEnd);

    GridSize m_size;
    int m_nRadius;
    std::int64_t m_nRadius2;
    // By squared distance, when the radius is small enough: in single precision, so the
    // table stays in the cache; a node's sums are double.
    std::vector<float> m_weights;
    std::vector<GridSample> m_samples;
    std::vector<bool> m_live;
    int m_nLive = 0;
    // Per node, in flat arrays so that a sample's row of nodes is contiguous.
    std::vector<double> m_sumW;
    std::vector<double> m_sumWV;
    std::vector<double> m_exactSum; // samples exactly on the node
    std::vector<std::int32_t> m_exactCount;
    std::vector<double> m_values;
};

} // namespace wabrin
