/*
 * Keeps the open survey's coverage map on the window's thread. Full recomputes go to the worker
 * through StartRecompute, and their results are taken in by ShowRecomputed. Between recomputes,
 * CatchUp adds the samples of newly stored points and removes those of deleted ones. The survey
 * session's signals drive the model: a new plan or survey marks a new source, while stored and
 * deleted points lead to a catch-up. A comparison is asked for in m_strBeforeWanted and shown in
 * m_strBefore only once a result carrying its grid arrives. Every change ends in UpdateScale,
 * which rebuilds the index of samples by position, the scale and the next point.
 */
#include "session/CoverageModel.h"

#include "coverage/MapArea.h"
#include "coverage/Significance.h"
#include "coverage/SurveyPoints.h"
#include "link/ChannelTable.h"
#include "platform/Prompts.h"
#include "session/SiteSession.h"
#include "session/SurveySession.h"
#include "survey/SiteData.h"

#include <QMetaObject>
#include <filesystem>

namespace wabrin {
namespace {

// Whether a point deleted or added since `known` (the deleted flags of the points seen)
// lies where another live point lies.
bool ChangesAPooledPosition(const std::vector<_scandata>& points, const std::vector<bool>& known) {
    // A point shares a position only with another live point at exactly the same x and y.
    const auto sharesPosition = [&](std::size_t i) {
        for (std::size_t j = 0; j < points.size(); ++j)
            if (j != i && !points[j].deleted && points[j].x == points[i].x &&
                points[j].y == points[i].y)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A known point counts as changed only when it went from live to deleted. A point past the
        // known ones counts when it is live: with 3 known and 4 listed, point 3 counts if it is
        // not deleted.
        const bool bChanged =
            i < known.size() ? points[i].deleted && !known[i] : !points[i].deleted;
        if (bChanged && sharesPosition(i))
            return true;
    }
    return false;
}

} // namespace

CCoverageModel::CCoverageModel(CSurveySession& survey, const CSiteSession& site)
    : m_survey(survey), m_site(site) {
    m_worker.SetOnReady([this] {
        // Queued with this object as the context, so OnRecomputed runs on the model's thread
        // rather than in the worker's callback.
        QMetaObject::invokeMethod(
            this, [this] { OnRecomputed(); }, Qt::QueuedConnection);
    });
    const auto newSource = [this] {
        m_bNewSource = true;
        // Marks the source as new even while the map is off, so the next Refresh after enabling
        // clears and recomputes.
        if (m_bEnabled && Refresh())
            emit changed();
    };
    connect(&m_survey, &CSurveySession::planShown, this, [this, newSource] {
        // A BEFORE survey is one of the plan shown before: the comparison ends with it.
        m_strBeforeWanted.clear();
        m_strBefore.clear();
        m_pBefore.reset();
        m_beforeSamples.clear();
        m_pPlanWalls.reset(); // the new plan's are made by its first recompute
        newSource();
        // A caller waiting on CompareWith is answered now, since the comparison ended with the
        // plan.
        ComparisonDone();
    });
    connect(&m_survey, &CSurveySession::surveyChanged, this, newSource);
    connect(&m_survey, &CSurveySession::pointStored, this, &CCoverageModel::OnPointStored);
    // A deletion needs no data of its own: CatchUp reads the deleted flags from the list.
    connect(&m_survey, &CSurveySession::pointDeleted, this, [this] { OnPointChanged(); });
}

CCoverageModel::~CCoverageModel() = default;

std::string CCoverageModel::Title() const {
    return MapTitle(m_settings, !m_strBefore.empty());
}

void CCoverageModel::SetEnabled(bool bEnabled) {
    if (bEnabled == m_bEnabled)
        return;
    m_bEnabled = bEnabled;
    // Turning the map off leaves the grid as it is; turning it on brings it up to date.
    if (m_bEnabled)
        Refresh();
    emit changed();
}

void CCoverageModel::SetSettings(const MapSettings& settings) {
    // Settings that SameGrid accepts keep the current grid and only change the scale.
    if (!settings.SameGrid(m_settings))
        m_bStale = true;
    m_settings = settings;
    UpdateScale();
    if (m_bEnabled)
        Refresh();
    emit changed();
}

bool CCoverageModel::Refresh() {
    // With nothing stale, only a finished job and the points that arrived since are taken in.
    if (!m_bStale && !m_bNewSource)
        return CatchUp();
    const CSiteData* pData = m_survey.Data();
    const QSize planSize = m_survey.ProjectionLoaded() ? m_survey.Plan().size() : QSize();
    // Kept before the flags are reset below, because the clearing depends on it.
    const bool bNewSource = m_bNewSource;
    m_strPath = pData ? pData->m_strPath : std::string();
    m_planSize = planSize;
    m_bStale = false;
    m_bNewSource = false;
    if (bNewSource || !pData || planSize.isEmpty()) {
        // Another survey's or plan's grid is not shown meanwhile.
        m_pGrid.reset();
        m_pBefore.reset();
        m_sampleIds.clear();
        m_samples.clear();
        m_beforeSamples.clear();
        m_deleted.clear();
        m_arrived.clear();
        m_nSwept = 0;
        m_sweptFrequencies.reset();
    }
    if (pData && !planSize.isEmpty()) {
        StartRecompute(*pData);
    } else {
        // With no survey or plan, a pending job is cancelled and nothing is compared.
        m_worker.Cancel();
        m_strBefore.clear(); // no grid to compare
        m_strBeforeWanted.clear();
    }
    UpdateDifference();
    UpdateScale();
    return true;
}

void CCoverageModel::OnPointStored(int nIndex, const StoredPoint& point) {
    // Held by list index until CatchUp measures it; a second store at the same index replaces the
    // first.
    m_arrived[nIndex] = point;
    OnPointChanged();
}

void CCoverageModel::OnPointChanged() {
    // With no grid and no job running, there is nothing to add to.
    if (!m_pGrid && !m_worker.Busy()) {
        m_arrived.clear(); // no grid to add to: the next recompute reads the file
        return;
    }
    if (CatchUp())
        emit changed();
}

void CCoverageModel::OnRecomputed() {
    if (CatchUp())
        emit changed();
    if (Settled())
        ComparisonDone();
}

bool CCoverageModel::CatchUp() {
    // A finished job is taken in first. While another job is running, points that arrive keep
    // waiting in m_arrived for the catch-up after it ends.
    bool bChanged = ShowRecomputed();
    const CSiteData* pData = m_survey.Data();
    if (!pData || !m_pGrid || m_worker.Busy())
        return bChanged;
    const std::vector<_scandata>& points = pData->m_listPoints;
    // m_deleted holds the flags as last seen, so its size is the number of list points the grid
    // already covers.
    if (ChangesAPooledPosition(points, m_deleted)) {
        // Sweeps at one position pool their readings: that position's sample is taken
        // again from all of them, as a full recompute takes it.
        StartRecompute(*pData);
        return bChanged;
    }
    for (std::size_t i = m_deleted.size(); i < points.size(); ++i)
        if (!points[i].deleted && !m_arrived.count(static_cast<int>(i))) {
            // A point the session did not hand over (the file had grown under it): the
            // whole survey is read again.
            StartRecompute(*pData);
            return bChanged;
        }
    bool bPoints = false;
    std::vector<std::pair<int, int>> changedAt; // the plan positions of the samples changed
    // If m_deleted is [false, false] and point 1 is now deleted with sample id 0, sample 0 is
    // removed from the grid and point 1's id becomes -1.
    for (std::size_t i = 0; i < m_deleted.size(); ++i)
        if (points[i].deleted && !m_deleted[i]) {
            m_deleted[i] = true;
            if (m_sampleIds[i] >= 0) {
                m_pGrid->RemoveSample(m_sampleIds[i]);
                PointSample& gone = m_samples[static_cast<std::size_t>(m_sampleIds[i])];
                // The value is reset rather than the entry erased, because sample ids index
                // m_samples and erasing would shift every later id.
                gone.value.reset();
                changedAt.emplace_back(gone.x, gone.y);
                m_sampleIds[i] = -1;
                ++m_nPointUpdates;
                bPoints = true;
            }
        }
    for (std::size_t i = m_deleted.size(); i < points.size(); ++i) {
        m_deleted.push_back(points[i].deleted != 0);
        m_sampleIds.push_back(-1);
        if (points[i].deleted)
            continue;
        // at() always finds the point here: the check above already restarted the job for any live
        // point missing from m_arrived.
        const StoredPoint& stored = m_arrived.at(static_cast<int>(i));
        const ScanRecordSpan scans{stored.scanBytes.data(), stored.ScanCount(),
                                   stored.scanRecordSize};
        // Measured with the current settings, in the same way a recompute measures every point of
        // the file.
        const PointSample sample =
            MeasurePoint(scans, stored.record.x, stored.record.y, m_settings.metric,
                         m_settings.selection, m_settings.threshold);
        m_nSwept += sample.bSwept ? 1 : 0;
        // Swept channels are added only when the last recompute reported them.
        if (m_sweptFrequencies)
            AddSweptFrequencies(scans, *m_sweptFrequencies);
        if (!sample.value)
            continue;
        m_sampleIds.back() = m_pGrid->AddSample({sample.x, sample.y, *sample.value});
        changedAt.emplace_back(sample.x, sample.y);
        m_samples.push_back(sample);
        ++m_nPointUpdates;
        bPoints = true;
    }
    // Every waiting point has now been handled.
    m_arrived.clear();
    if (bPoints) {
        // Only the nodes near the changed samples are compared again.
        UpdateDifferenceNear(changedAt);
        UpdateScale();
    }
    return bChanged || bPoints;
}

bool CCoverageModel::CompareWith(const std::string& strBefore, std::function<void(bool)> onShown) {
    if (!strBefore.empty()) {
        const CSiteData* pData = m_survey.Data();
        // Comparing the open survey with itself is refused before anything changes.
        if (pData && SamePath(strBefore, pData->m_strPath)) {
            ShowFailure(Refusal("compare with",
                                std::filesystem::path(strBefore).filename().string(),
                                "it is the open survey; choose the BEFORE survey"));
            return false;
        }
        if (const std::optional<Failure> refusal = m_site.RefuseAsBefore(strBefore)) {
            ShowFailure(*refusal);
            return false;
        }
    }
    // The grid of the open survey first, also while the map is off.
    Refresh();
    SetComparison(strBefore);
    // The callback is stored after SetComparison, so it is answered only for this request.
    m_onComparison = std::move(onShown);
    m_strComparison = strBefore;
    emit changed();
    // If no job is pending, the answer comes now; otherwise OnRecomputed answers once the job is
    // settled.
    if (Settled())
        ComparisonDone();
    return true;
}

void CCoverageModel::ComparisonDone() {
    // exchange empties the slot before the call, so each callback is called at most once. It
    // receives true only when the comparison shown is the one asked for.
    if (const std::function<void(bool)> onShown = std::exchange(m_onComparison, {}))
        onShown(ComparedWith() == m_strComparison);
}

void CCoverageModel::StartRecompute(const CSiteData& data) {
    ++m_nFullRecomputes;
    m_arrived.clear(); // the request reads them from the file
    MapRequest request = MapRequestOf(data, m_settings, m_planSize.width(), m_planSize.height());
    request.strBefore = m_strBeforeWanted;
    // One walls object per plan: it is created lazily and reset by planShown, so every recompute
    // on a plan shares walls that are made only once.
    if (!m_pPlanWalls)
        m_pPlanWalls = std::make_shared<CPlanWalls>(m_survey.Plan());
    request.pPlanWalls = m_pPlanWalls;
    m_worker.Post(std::move(request));
}

void CCoverageModel::Settle() {
    // Blocks until the worker is idle, then takes in its result as if it had been queued.
    m_worker.Wait();
    OnRecomputed();
}

bool CCoverageModel::ShowRecomputed() {
    std::optional<MapResult> result = m_worker.Take();
    if (!result)
        return false;
    // The whole state is replaced by the result's, never merged with it.
    m_nSwept = 0;
    if (!result->read) {
        ShowFailure(result->read.error());
        m_pGrid.reset(); // the map stays empty
        m_sweptFrequencies.reset();
        m_sampleIds.clear();
        m_samples.clear();
        m_deleted.clear();
    } else {
        m_pGrid = std::move(result->pGrid);
        m_sampleIds = std::move(result->sampleIds);
        m_samples = std::move(result->samples);
        m_deleted = std::move(result->deleted);
        m_nSwept = result->nSwept;
        m_sweptFrequencies = std::move(result->sweptFrequencies);
    }
    // The before grid goes with every result and returns only when this result carries the
    // comparison still wanted.
    m_pBefore.reset();
    m_beforeSamples.clear();
    m_strBefore.clear();
    // A result made for another comparison than the one wanted now leaves the comparison as it is.
    if (!result->strBefore.empty() && result->strBefore == m_strBeforeWanted) {
        if (!m_pGrid) {
            m_strBeforeWanted.clear();
        } else if (!result->readBefore) {
            ShowFailure(result->readBefore.error());
            m_strBeforeWanted.clear();
        } else if (result->bBeforeOffPlan) {
            Prompts().MessageBox("The survey does not lie on this projection.", MsgButtons::Ok);
            m_strBeforeWanted.clear();
        } else {
            m_strBefore = result->strBefore;
            m_pBefore = std::move(result->pBefore);
            m_beforeSamples = std::move(result->beforeSamples);
        }
        // A compared survey that cannot be used ends the comparison: the map of the open
        // survey alone again.
        if (m_strBeforeWanted.empty() && m_pGrid && m_survey.Data() && !m_planSize.isEmpty())
            StartRecompute(*m_survey.Data());
    }
    // The worker's comparison is used only when a before survey is shown; otherwise it is
    // recomputed here.
    if (!m_strBefore.empty() && result->comparison) {
        m_comparison = std::move(*result->comparison);
    } else {
        UpdateDifference();
    }
    UpdateScale();
    return true;
}

void CCoverageModel::SetComparison(const std::string& strBefore) {
    // Any non-empty survey recomputes, even the same one again. An empty survey recomputes only
    // when it ends a wanted comparison: wanted "a" and strBefore "" is a change, while "" and ""
    // is not.
    const bool bChange = strBefore != m_strBeforeWanted || !strBefore.empty();
    m_strBeforeWanted = strBefore;
    if (strBefore.empty()) {
        m_strBefore.clear(); // the difference goes at once
        m_pBefore.reset();
        m_beforeSamples.clear();
    }
    // A comparison is of local Shepard maps (its significance is made of their weights):
    // starting, changing or ending one computes the grid again, with the compared
    // survey's, read on the worker.
    if (bChange && m_survey.Data() && !m_planSize.isEmpty())
        StartRecompute(*m_survey.Data());
    else if (!m_survey.Data() || m_planSize.isEmpty())
        m_strBeforeWanted.clear();
    if (strBefore.empty()) { // what is shown changed; a new comparison comes with its grids
        UpdateDifference();
        UpdateScale();
    }
}

void CCoverageModel::UpdateDifference() {
    // The difference is empty unless both grids and the before survey are present.
    if (m_strBefore.empty() || !m_pGrid || !m_pBefore) {
        m_comparison = {};
        return;
    }
    if (!m_pGrid->ShepardGrid()) {
        m_comparison = {};
        return;
    }
    GridComparison c = CompareGrids(*m_pGrid->ShepardGrid(), m_samples, *m_pBefore, m_beforeSamples,
                                    DifferenceUnitOf(m_settings.metric));
    m_comparison = std::move(c);
}

void CCoverageModel::UpdateDifferenceNear(const std::vector<std::pair<int, int>>& positions) {
    const CCoverageGrid* pAfter = m_pGrid ? m_pGrid->ShepardGrid() : nullptr;
    // If the node count no longer matches the kept comparison, the whole difference is computed
    // again.
    if (m_strBefore.empty() || !pAfter || !m_pBefore ||
        m_comparison.beforeErrors.size() != pAfter->Values().size()) {
        UpdateDifference();
        return;
    }
    // The nodes beyond the radius of every changed sample keep their difference, margin
    // and significance; the summary is made again over all of them.
    for (const auto& [x, y] : positions)
        UpdateComparison(m_comparison, *pAfter, m_samples, *m_pBefore,
                         DifferenceUnitOf(m_settings.metric), NodesNear(*pAfter, x, y));
}

const std::vector<double>& CCoverageModel::Values() const {
    // A static empty vector, so the returned reference stays valid.
    static const std::vector<double> none;
    // During a comparison, the map shows the difference.
    if (!m_strBefore.empty())
        return m_comparison.difference;
    return m_pGrid ? ShownValues(*m_pGrid, m_settings) : none;
}

void CCoverageModel::UpdateNext() {
    m_next.reset();
    // A next point is marked only on the open survey's own map, not on a comparison.
    if (m_settings.bMarkNext && m_pGrid && m_strBefore.empty())
        m_next = m_pGrid->NextPoint();
}

std::optional<double> CCoverageModel::MarkerValue(int x, int y) const {
    if (!m_pGrid)
        return std::nullopt;
    // Here the markers show the map's value at their node instead of their own sample.
    if (!PointsShowOwnValues(m_settings, !m_strBefore.empty()))
        return NodeValueAt(Values(), m_pGrid->Size(), x, y);
    // The key packs x above y's low 16 bits: position (3, 5) gives 3 << 16 | 5 = 196613.
    const auto it = m_sampleAt.find(static_cast<std::uint32_t>(x) << 16 |
                                    static_cast<std::uint32_t>(y & 0xffff));
    return it == m_sampleAt.end() ? std::nullopt : m_samples[it->second].value;
}

void CCoverageModel::UpdateScale() {
    // Every change of the samples ends here: their index by position follows.
    m_sampleAt.clear();
    // When two samples share a position, the later one overwrites the entry, so the index keeps
    // the last.
    for (std::size_t k = 0; k < m_samples.size(); ++k)
        m_sampleAt[static_cast<std::uint32_t>(m_samples[k].x) << 16 |
                   static_cast<std::uint32_t>(m_samples[k].y & 0xffff)] = k;
    static const std::vector<double> none;
    // The scale is fitted to the values shown: the difference during a comparison, the grid's
    // values otherwise.
    m_scale = MapScale(m_settings, !m_strBefore.empty(),
                       !m_strBefore.empty() ? m_comparison.difference
                       : m_pGrid            ? ShownValues(*m_pGrid, m_settings)
                                            : none);
    // Runs last, after the grid and comparison state it reads are final.
    UpdateNext();
}

} // namespace wabrin
