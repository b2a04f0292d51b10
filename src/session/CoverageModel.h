// CCoverageModel: the coverage map of what the survey session has open, without widgets:
// one metric of every live survey point, interpolated on a grid over the plan, and the
// comparison with a BEFORE survey. It follows the survey session's signals with the
// point they carry: a stored point is added to the grid and a deleted one taken out (only
// the nodes within the radius change) at once, and the file just written is never read
// back; a new survey, plan or setting recomputes the whole grid on a worker thread, on
// every core, while the last grid stays shown (a new survey or plan shows none meanwhile).
// The plan's walls, which every map reads as the tool's and the report's do, are made by
// the first recompute on a plan, on the worker, and kept for the later ones until another
// plan is shown. Off (and not comparing), it computes nothing new.
#pragma once

#include "coverage/ColourScale.h"
#include "coverage/Compare.h"
#include "coverage/Grid.h"
#include "coverage/MapModel.h"
#include "coverage/MapSettings.h"
#include "coverage/SurveyPoints.h"
#include "session/CoverageJob.h"
#include "session/CoverageWorker.h"
#include "survey/StoredPoint.h"

#include <QObject>
#include <QSize>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wabrin {

class CSiteData;
class CSiteSession;
class CSurveySession;

class CCoverageModel : public QObject {
    Q_OBJECT
public:
    CCoverageModel(CSurveySession& survey, const CSiteSession& site);
    ~CCoverageModel() override;

    // The map is on: it follows the survey (off, it computes nothing new, and turning it
    // on brings it in step).
    void SetEnabled(bool bEnabled);
    bool Enabled() const { return m_bEnabled; }
    // A change of the grid's settings recomputes it (when on).
    void SetSettings(const MapSettings& settings);
    const MapSettings& Settings() const { return m_settings; }

    // No recompute under way or waiting to be shown: the grid is the survey's, equal to a
    // full recompute. A failure to read the file has been shown; the map is then empty
    // until the survey, the plan or the settings change.
    bool Settled() const { return !m_worker.Busy(); }
    // Waits for the recompute under way and shows its grid.
    void Settle();

    // Compare With: the map shows the open survey minus the survey at strBefore (empty:
    // the open survey alone again, at once). The surveys are read and mapped off the
    // window's thread; once the comparison is shown onShown is called with true, after a
    // failure to read or use before (shown) with false. False, without onShown, when before
    // is refused at once (shown): the open survey itself, or a survey of another floor.
    bool CompareWith(const std::string& strBefore, std::function<void(bool bShown)> onShown = {});
    // No comparison is being computed.
    bool ComparisonSettled() const { return !m_onComparison; }

    // The survey compared with: the map then shows the survey minus before in dB, on a
    // diverging scale, hatched where the difference is not significant, and follows the
    // survey as before. When settled, it is what CompareWith asked for, or empty when
    // before cannot be read or has a point outside the plan (shown).
    const std::string& ComparedWith() const { return m_strBefore; }
    // Over the nodes where both surveys have a value.
    const ComparisonSummary& Summary() const { return m_comparison.summary; }

    // The colour scale the map is drawn with (the automatic one spans the grid's values).
    const CColourScale& Scale() const { return m_scale; }
    const char* Unit() const {
        return m_strBefore.empty() ? MapUnit(m_settings) : DifferenceUnitOf(m_settings.metric).unit;
    }
    // The legend's title: MapTitle, and ", after minus before" when comparing.
    std::string Title() const;
    // What the values drawn are: the grid's, or the difference from before.
    const std::vector<double>& Values() const;
    // The nodes where the difference from before is not significant (drawn hatched).
    const std::vector<std::uint8_t>& Unchanged() const { return m_comparison.unchanged; }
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
    // The plan the grid covers (empty: none).
    QSize PlanSize() const { return m_planSize; }
    // The walls of the plan shown, once a recompute has made them (else null).
    std::shared_ptr<const CWallMap> Walls() const {
        return m_pPlanWalls ? m_pPlanWalls->Made() : nullptr;
    }
    int FullRecomputes() const { return m_nFullRecomputes; }
    int PointUpdates() const { return m_nPointUpdates; }

signals:
    // The grid, its settings or the comparison changed: what shows it follows.
    void changed();

private:
    // Starts a full recompute when the survey, the plan or the settings changed since the
    // grid was asked for (on, or comparing). True when what is shown changed.
    bool Refresh();
    // Shows a finished recompute, then adds and removes the points stored and deleted
    // since it was asked for. True when what is shown changed.
    bool CatchUp();
    void OnPointStored(int nIndex, const StoredPoint& point);
    void OnPointChanged();
    void OnRecomputed();
    void ComparisonDone();
    // The comparison asked for: its grids are computed again on the worker, which reads
    // before; the map shown stays until they are ready. Empty ends it at once.
    void SetComparison(const std::string& strBefore);
    void StartRecompute(const CSiteData& data);
    bool ShowRecomputed(); // a finished recompute, if any
    void UpdateDifference();
    // The comparison after samples changed at these plan positions: only the nodes near
    // them are compared again.
    void UpdateDifferenceNear(const std::vector<std::pair<int, int>>& positions);
    void UpdateScale();
    void UpdateNext();

    CSurveySession& m_survey;
    const CSiteSession& m_site;
    bool m_bEnabled = false;
    MapSettings m_settings;
    bool m_bStale = true;
    bool m_bNewSource = true; // another survey or plan since the last Refresh
    int m_nSwept = 0; // live positions that swept the selection (deleted ones not taken back)
    std::optional<std::vector<std::uint32_t>> m_sweptFrequencies; // deleted ones not taken back
    std::string m_strPath;
    QSize m_planSize;
    std::shared_ptr<CPlanWalls> m_pPlanWalls; // of the plan shown; null until a recompute
    // Points stored since the recompute under way was asked for, by index, until added.
    std::map<int, StoredPoint> m_arrived;
    // The comparison being computed: what follows its showing, and its survey.
    std::function<void(bool)> m_onComparison;
    std::string m_strComparison;
    std::unique_ptr<CMapModel> m_pGrid;
    std::optional<GridSample> m_next;
    std::vector<int> m_sampleIds;  // per point of the survey's list: its sample, -1 for none
    std::vector<bool> m_deleted;   // per point: deleted when last seen
    std::string m_strBefore;       // the comparison shown
    std::string m_strBeforeWanted; // the comparison asked for
    std::unique_ptr<CCoverageGrid> m_pBefore;
    // The grid's samples by id (a removed one without a value) and before's, with the
    // errors that tell a significant difference.
    std::vector<PointSample> m_samples;
    std::vector<PointSample> m_beforeSamples;
    std::unordered_map<std::uint32_t, std::size_t> m_sampleAt; // m_samples by x << 16 | y
    // The difference from before with its significance (the nodes drawn hatched) and summary.
    GridComparison m_comparison;
    CColourScale m_scale;
    int m_nFullRecomputes = 0;
    int m_nPointUpdates = 0;
    CCoverageWorker m_worker; // last: it stops before the rest goes
};

} // namespace wabrin
