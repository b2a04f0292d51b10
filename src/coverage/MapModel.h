// A survey's map by one of the interpolation methods, with each node's uncertainty on
// request, how well each method predicts the survey's own points when left out, and where
// one more point would help most. What the collector's layer, wabrin-tool map and the
// report compute a map with.
//
// Every method gives a node a value only when a sample lies within the radius, and uses
// only the samples within it: "no colour far from any measurement" holds for all, and a
// sample added or removed changes only the nodes near it, which are updated in place (the
// variogram and, for auto, the method stay as the last full computation chose them).
#pragma once

#include "coverage/Grid.h"
#include "coverage/Kriging.h"
#include "coverage/LocalFits.h"
#include "coverage/MapMethod.h"
#include "coverage/SampleIndex.h"
#include "coverage/SourceFit.h"
#include "coverage/Variogram.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wabrin {

// Leave-one-out cross-validation of a method: each sample with another within the radius
// predicted from the others, against its reading.
struct MethodScore {
    MapMethod method = MapMethod::Shepard;
    double rmseDb = 0;
    std::size_t predicted = 0;
};

// The most samples leave-one-out predicts: a survey with more live samples has this many
// of them predicted, spread evenly along its walk (docs/maps.md says why 2000 tell the
// methods apart and calibrate the uncertainty as well as all of them would).
inline constexpr std::size_t kMostScored = 2000;

struct MapModelOptions {
    // None: by leave-one-out, kriging unless another method predicts the samples
    // clearly better (see Score).
    std::optional<MapMethod> method;
    bool bUncertainty = false; // compute Uncertainty() too
    std::size_t mostScored = kMostScored; // see kMostScored
};

// The most samples kriging uses at a node: on the grid, the nearest to the node's block of
// 8 x 8 nodes among those within the radius of one of its nodes; elsewhere (leave-one-out,
// the next point) the nearest within the radius.
inline constexpr int kKrigingNeighbours = 16;

class CMapModel {
public:
    CMapModel(GridSize size, int radius, MapModelOptions options);

    // The walls drawn on the plan, for the model method's wall term from the next
    // SetSamples on; none (the default): distance alone.
    void SetWalls(std::shared_ptr<const CWallMap> pWalls) { m_pWalls = std::move(pWalls); }
    // Replaces the samples (ids 0..n-1 in order): fits the variogram, scores the methods,
    // chooses one for auto and computes every node, on every core.
    void SetSamples(const std::vector<GridSample>& samples);
    // Adds a sample, updating the nodes near it; returns its id.
    int AddSample(const GridSample& sample);
    // Removes the sample of that id (a removed or unknown id changes nothing).
    void RemoveSample(int id);

    const GridSize& Size() const { return m_size; }
    int Radius() const { return m_nRadius; }
    // How far (plan pixels) from a sample added or removed nodes may change.
    int Reach() const;
    // kNoValue (NaN) where no sample lies within the radius. Row-major.
    const std::vector<double>& Values() const;
    double Value(int column, int row) const {
        return Values()[static_cast<std::size_t>(row) * m_size.columns + column];
    }
    // Per node, in dB: about one standard deviation of the map's error there; NaN where
    // the map has no value. Empty unless asked for. The kriging deviation (from where the
    // samples lie and the variogram) scaled by how well the method predicted the samples
    // near the node when each was left out: large in gaps, and where neighbours disagree
    // (walls, the steep fall-off near an access point).
    const std::vector<double>& Uncertainty() const { return m_sigma; }
    int LiveSampleCount() const { return m_nLive; }

    MapMethod Method() const { return m_method; }
    // The local Shepard grid the map is, when that is its method (else null).
    const CCoverageGrid* ShepardGrid() const { return m_pShepard.get(); }
    bool Automatic() const { return !m_options.method; }
    // Of every method, in kMapMethods order, at the last full computation.
    const std::vector<MethodScore>& Scores() const { return m_scores; }
    const MethodScore& ScoreOf(MapMethod method) const;
    // The variogram the method's kriging uses: of the readings, or for the model method of
    // their residuals from the fitted sources.
    const Variogram& FittedVariogram() const { return ActiveField().variogram; }
    // The sources fitted to the samples at the last full computation.
    const SourceTrend& Trend() const { return m_trend; }
    // The factor the kriging deviation is scaled by to match the method's own
    // leave-one-out errors.
    double Calibration() const { return m_calibration; }

    // Where one more point would lower the map's summed error variance the most: a spot
    // of the plan within the walked area (the convex hull of the points; within the radius
    // of a point while they enclose no area) and on the grid. Nothing without a sample.
    std::optional<GridSample> NextPoint() const;

    // The method's estimate at a position from the live samples other than `skip`
    // (-1: none); NaN without a sample within the radius.
    double Predict(MapMethod method, int x, int y, int skip) const;

private:
    struct Neighbour {
        int id;
        std::int64_t d2;
    };
    struct Scratch;
    // What kriging interpolates: the readings (kriging, and the uncertainty of the
    // averaging methods) or their residuals from the fitted sources (model).
    struct Field {
        Variogram variogram;
        std::vector<double> covTable; // the covariance by squared distance, while short
        double Cov(std::int64_t d2) const;
    };

    void Gather(int x, int y, int skip, std::vector<Neighbour>& out) const;
    const Field& ActiveField() const { return m_method == MapMethod::Model ? m_residual : m_raw; }
    // What the active field holds for a sample: its reading, less the trend there for the
    // model method.
    const double* ActiveOffsets() const {
        return m_method == MapMethod::Model ? m_trendAt.data() : nullptr;
    }
    // The model's value at a node: the trend plus the kriged residual, kept within 10 dB of
    // the readings within the radius.
    double ModelValue(int x, int y, double residual, const std::vector<Neighbour>& near) const;
    // The same with the lowest and highest readings within the radius known.
    double ModelValue(int x, int y, double residual, double lo, double hi) const;
    double ShepardAt(const std::vector<Neighbour>& near) const;
    double QuadraticAt(int x, int y, const std::vector<Neighbour>& near, int skip) const;
    // The kriging estimate and variance of a field with the nearest of `near`, each
    // sample's reading less offsets[id] (none: the readings); extra: a position without a
    // reading taken in too (for NextPoint's variance only).
    bool KrigingAt(const Field& field, const double* offsets, int x, int y,
                   std::vector<Neighbour>& near, Scratch& scratch, double* value, double* variance,
                   const GridSample* extra = nullptr) const;
    // The quadratic's function at a sample fitted without `skip` (-1: none); uses, when
    // given (kNodalUses of them): the ids it was fitted to, nearest first, then the next
    // nearest, -1 past the last.
    NodalFunction FitAt(int id, int skip, int* uses = nullptr) const;
    // Every live sample's function, on every core.
    void FitNodals();
    void RefitNodal(int id);
    // The sample's function without `skip`: the one kept, unless skip is among those it
    // was fitted to (then fitted again into `refit`).
    const NodalFunction& NodalWithout(int id, int skip, NodalFunction& refit) const;
    // f(sample, the thread's scratch) for every sample, split among the cores.
    void ForEachSample(const std::function<void(std::size_t, Scratch&)>& f) const;
    void FitField(Field& field, const std::vector<GridSample>& live);
    void FitVariogram();
    // The model's leave-one-out: each sample predicted by the sources fitted without its
    // fold (their levels; with bMovePlaces their places too) plus the kriged residuals of
    // the others; with the kriging variance there.
    void ScoreModel(bool bMovePlaces, std::vector<double>& predicted,
                    std::vector<double>& variance) const;
    void Score();
    void RefitNear(int x, int y);
    void UpdateNodes(int x, int y);
    int BlockReach() const;
    void EvaluateRows(int colBegin, int colEnd, int rowBegin, int rowEnd, Scratch& scratch);
    void EvaluateAll();
    // The deviation at a node: the kriging one (with the nugget) times the local scale.
    double UncertaintyOf(double variance, const std::vector<Neighbour>& near) const;
    // The square of the scale there: how far the samples near it missed their own
    // leave-one-out predictions, in kriging deviations, weighted by nearness and drawn
    // towards the whole survey's figure.
    double LocalScale2(const std::vector<Neighbour>& near) const;

    GridSize m_size;
    int m_nRadius;
    std::int64_t m_nRadius2;
    MapModelOptions m_options;
    MapMethod m_method = MapMethod::Shepard;
    std::vector<GridSample> m_samples;
    std::vector<bool> m_live;
    int m_nLive = 0;
    CSampleIndex m_index;
    Field m_raw;      // of the readings
    Field m_residual; // of the residuals from m_trend
    std::shared_ptr<const CWallMap> m_pWalls;
    SourceTrend m_trend;
    std::vector<double> m_trendAt; // per sample: the trend at its position
    double m_calibration = 1;
    // Per sample: its squared leave-one-out error over the kriging variance of a reading
    // there, for the method in use (-1: not known, such as a sample added in place or one
    // not among those scored).
    std::vector<double> m_looZ2;
    // Per sample, at the last full computation: 1 if leave-one-out predicts it.
    std::vector<std::uint8_t> m_scored;
    std::vector<MethodScore> m_scores;
    // Per sample, while the quadratic is in use or scored: its function and the
    // kNodalUses ids of FitAt.
    static constexpr int kNodalUses = kNodalNeighbours + 1;
    std::vector<NodalFunction> m_nodal;
    std::vector<int> m_nodalUses;
    std::unique_ptr<CCoverageGrid> m_pShepard;
    std::vector<double> m_values; // the other methods'
    std::vector<double> m_sigma;
};

} // namespace wabrin
