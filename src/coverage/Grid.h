// The interpolated coverage grid: nodes at multiples of a cell size in plan pixels (node
// (i, j) at plan pixel (i*cell, j*cell)), each the local Shepard average of the samples
// within a radius R with compactly supported Franke-Little weights ((R-d)/(R d))^2. A
// node on a sample takes that sample's value (the mean of the samples there), a node with
// no sample closer than R has no value, and every value lies within the range of the
// samples within R of its node.
//
// Every weight within R is positive, so a node has a value exactly when its sum of weights
// (or its count of samples on it) is not zero. The grid keeps one value per node and the
// samples: a node's sums live only while it is computed (a band of rows at a time in a
// full recompute, the disc of a sample when one is added or removed), always over the
// samples within R in sample order, so an update in place equals a full recompute bit for
// bit.
#pragma once

#include <atomic>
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
    // With pStop, a recompute that sees it set stops between bands of rows and returns
    // false: the values are then partly old, partly new, and the grid is to be dropped.
    bool SetSamples(const std::vector<GridSample>& samples,
                    const std::atomic<bool>* pStop = nullptr);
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
    // The sums of a rectangle of nodes while their values are computed.
    struct Sums {
        Range rows{0, 0}, columns{0, 0};
        std::vector<double> sumW, sumWV, exactSum; // row-major over the rectangle
        std::vector<std::int32_t> exactCount;
        void Reset(Range rowRange, Range columnRange);
    };
    // Nodes closer than the radius to coordinate c along an axis of n nodes.
    Range NodesNear(int c, int n) const;
    // The nodes of row j closer than the radius to s (empty when none).
    Range RowSpan(const GridSample& s, int j) const;
    // Adds the sample to the nodes of the rectangle within the radius of it; with pOnly,
    // only to those also within the radius of that point.
    void Splat(Sums& sums, const GridSample& s, const GridSample* pOnly) const;
    // The values of the rectangle's nodes (with pOnly, those within the radius of it).
    void WriteValues(const Sums& sums, const GridSample* pOnly);
    // The nodes within the radius of s, from the live samples near it.
    void RecomputeAround(const GridSample& s);

    GridSize m_size;
    int m_nRadius;
    std::int64_t m_nRadius2;
    // By squared distance, when the radius is small enough: in single precision, so the
    // table stays in the cache; a node's sums are double.
    std::vector<float> m_weights;
    std::vector<GridSample> m_samples;
    std::vector<bool> m_live;
    int m_nLive = 0;
    std::vector<double> m_values; // row-major, one per node
};

} // namespace wabrin
