// The site view's coverage layer: one metric of every live survey point, interpolated on
// a grid over the plan and coloured between the plan and the markers. It follows the
// survey point by point: a stored point is added to the grid and a deleted one taken out
// (only the nodes within the radius change) at once; a new survey, plan or setting
// recomputes the whole grid on a worker thread, on every core, while the last grid stays
// shown (a new survey or plan shows none meanwhile).
#pragma once

#include "coverage/ColourScale.h"
#include "coverage/Compare.h"
#include "coverage/Grid.h"
#include "coverage/MapModel.h"
#include "coverage/MapSettings.h"
#include "coverage/SurveyPoints.h"
#include "ui/CoverageWorker.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

namespace wabrin {

class CSiteData;
struct PlanWindow;

class CCoverageLayer {
public:
    // onReady is called on the worker's thread when a recompute is done: it posts to the
    // UI thread, which then calls Sync to show the new grid.
    explicit CCoverageLayer(std::function<void()> onReady = {});

    // A change of the grid's settings recomputes it at the next Sync.
    void SetSettings(const MapSettings& settings);
    const MapSettings& Settings() const { return m_settings; }

    // Brings the grid in step with the survey (null: none) on a plan of planSize whose
    // picture has planKey; reads the file only for what changed. Starts a full recompute
    // when one is due, shows a finished one, and adds or removes the points stored or
    // deleted since. True when the grid shown changed. A failure to read the file has
    // been shown; the layer is then empty until the survey, the plan or the settings
    // change.
    bool Sync(const CSiteData* pData, QSize planSize, std::int64_t planKey);
    // No recompute under way or waiting to be shown: the grid is the survey's as of the
    // last Sync, equal to a full recompute.
    bool Settled() const { return !m_worker.Busy(); }
    // Waits for the recompute under way and shows its grid (the points stored since come
    // at the next Sync).
    void Settle();

    // Compares the survey with another of the same plan (the "before"): the layer then
    // shows the survey minus before in dB, on a diverging scale, hatched where the
    // difference is not significant, and follows the survey as before. The grids are
    // computed again on the worker, which reads before; the map shown stays until they are
    // ready. When the layer is settled, ComparedWith is strBefore, or empty when before
    // cannot be read or has a point outside the plan (shown). An empty path ends the
    // comparison at once.
    void SetComparison(const std::string& strBefore);
    const std::string& ComparedWith() const { return m_strBefore; }
    // Over the nodes where both surveys have a value.
    const ComparisonSummary& Summary() const { return m_summary; }

    // Colours the grid over the client area, which shows window of the plan.
    void Draw(QPainter& dc, const PlanWindow& window, QSize client);

    // The colour scale the layer draws with (the automatic one spans the grid's values).
    const CColourScale& Scale() const { return m_scale; }
    const char* Unit() const {
        return m_strBefore.empty() ? MapUnit(m_settings)
                                   : DifferenceUnitOf(m_settings.metric).unit;
    }
    // The legend's title: MapTitle, and ", after minus before" when comparing.
    std::string Title() const;
    // What the values drawn are: the grid's, or the difference from before.
    const std::vector<double>& Values() const;
    // Null before the first Sync with a survey.
    const CMapModel* Grid() const { return m_pGrid.get(); }
    // Where one more point would help most, when the settings ask to mark it.
    const std::optional<GridSample>& NextPoint() const { return m_next; }
    // The value a survey point's marker shows on the map's scale: the map's metric over the
    // point's readings of the selection (pooled with the other sweeps at its position); for
    // a comparison or an uncertainty map, the map's value at the node nearest the point.
    // Nothing where there is none (the selection was not swept there, or no map yet).
    std::optional<double> MarkerValue(int x, int y) const;
    // Whether any live point swept the selection: a blank map of a selection nobody
    // measured is no coverage hole.
    bool SelectionMeasured() const { return m_nSwept > 0; }
    // The channels (frequencies, sorted) the survey's live points swept, as of the grid shown;
    // nothing before the first grid of a survey.
    const std::optional<std::vector<std::uint32_t>>& SweptFrequencies() const {
        return m_sweptFrequencies;
    }
    int FullRecomputes() const { return m_nFullRecomputes; }
    int PointUpdates() const { return m_nPointUpdates; }

private:
    void StartRecompute(const CSiteData& data);
    bool ShowRecomputed(); // a finished recompute, if any
    void UpdateDifference();
    void UpdateScale();
    void UpdateNext();

    MapSettings m_settings;
    bool m_bStale = true;
    int m_nSwept = 0; // live positions that swept the selection (deleted ones not taken back)
    std::optional<std::vector<std::uint32_t>> m_sweptFrequencies; // deleted ones not taken back
    const CSiteData* m_pData = nullptr;
    std::string m_strPath;
    QSize m_planSize;
    std::int64_t m_nPlanKey = 0;
    std::unique_ptr<CMapModel> m_pGrid;
    std::optional<GridSample> m_next;
    std::vector<int> m_sampleIds; // per point of the survey's list: its sample, -1 for none
    std::vector<bool> m_deleted;  // per point: deleted when last seen
    std::string m_strBefore;       // the comparison shown
    std::string m_strBeforeWanted; // the comparison asked for
    std::unique_ptr<CCoverageGrid> m_pBefore;
    // The grid's samples by id (a removed one without a value) and before's, with the
    // errors that tell a significant difference.
    std::vector<PointSample> m_samples;
    std::vector<PointSample> m_beforeSamples;
    std::unordered_map<std::uint32_t, std::size_t> m_sampleAt; // m_samples by x << 16 | y
    std::vector<double> m_difference;
    std::vector<std::uint8_t> m_unchanged; // drawn hatched
    ComparisonSummary m_summary;
    CColourScale m_scale;
    QImage m_image; // the coloured client area, kept between draws
    int m_nFullRecomputes = 0;
    int m_nPointUpdates = 0;
    CCoverageWorker m_worker; // last: it stops before the rest goes
};

} // namespace wabrin
