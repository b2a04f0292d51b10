/*
 * Computes a coverage map off the window's thread from a MapRequest and hands back a MapResult.
 * ComputeMap reads the survey file and matches its points to the request's list by offset. It
 * builds the grid with MapGridOf, and when the request names a survey to compare, it reads that
 * one, grids it with ShepardGridOf and compares the two. CPlanWalls makes a plan's walls once, on
 * the first job that needs them, and keeps them for later jobs. Every step checks pStop and
 * returns early with a null grid or bStopped.
 */
#include "session/CoverageJob.h"

#include "coverage/MapArea.h"
#include "coverage/SurveyPoints.h"
#include "mapview/PlanWalls.h"
#include "session/WorkGate.h"
#include "survey/SiteData.h"

#include <unordered_map>

namespace wabrin {
namespace {

// A null pStop never stops. A relaxed load is enough because only the flag itself is read.
bool Stopped(const std::atomic<bool>* pStop) {
    return pStop && pStop->load(std::memory_order_relaxed);
}

// One gate shared by every CPlanWalls in the process; SetMakeGate replaces it.
CWorkGate g_wallsGate;

} // namespace

std::shared_ptr<const CWallMap> CPlanWalls::Get() {
    // m_making is held for the whole making, so a second caller blocks here until the first is
    // done and then finds m_bMade set. Made() takes only m_mutex and never waits for the making.
    std::lock_guard making(m_making);
    {
        std::lock_guard lock(m_mutex);
        if (m_bMade)
            return m_pWalls;
    }
    // Passed before the work starts, so a gate set through SetMakeGate can hold the job here.
    g_wallsGate.Pass();
    std::shared_ptr<const CWallMap> pWalls = WallsOfPlan(m_plan);
    m_plan = QImage(); // only this thread, holding m_making, reads it
    // The pointer and the flag are set together under m_mutex, so Made() sees either both or
    // neither.
    std::lock_guard lock(m_mutex);
    m_pWalls = pWalls;
    m_bMade = true;
    return pWalls;
}

std::shared_ptr<const CWallMap> CPlanWalls::Made() const {
    std::lock_guard lock(m_mutex);
    return m_pWalls;
}

void CPlanWalls::SetMakeGate(std::function<void()> gate) {
    g_wallsGate.Set(std::move(gate));
}

std::unique_ptr<CMapModel> MapGridOf(const std::vector<GridSample>& samples,
                                     const MapSettings& settings, bool bComparison, int width,
                                     int height, std::shared_ptr<const CWallMap> pWalls,
                                     const std::atomic<bool>* pStop) {
    if (Stopped(pStop))
        return nullptr;
    // A comparison's grid is built with ForComparison's settings in place of the request's own.
    auto pModel = std::make_unique<CMapModel>(
        GridOnPlan(width, height, settings.CellPixels()), settings.RadiusPixels(),
        ModelOptionsOf(bComparison ? ForComparison(settings) : settings));
    pModel->SetWalls(std::move(pWalls));
    pModel->SetSamples(samples);
    // Checked again after SetSamples, the long step: a model finished after a stop is still
    // dropped.
    if (Stopped(pStop))
        return nullptr;
    return pModel;
}

std::unique_ptr<CCoverageGrid> ShepardGridOf(const std::vector<GridSample>& samples,
                                             const MapSettings& settings, int width, int height,
                                             const std::atomic<bool>* pStop) {
    auto pGrid = std::make_unique<CCoverageGrid>(GridOnPlan(width, height, settings.CellPixels()),
                                                 settings.RadiusPixels());
    // SetSamples watches pStop itself; false means it stopped.
    if (!pGrid->SetSamples(samples, pStop))
        return nullptr;
    return pGrid;
}

MapRequest MapRequestOf(const CSiteData& data, const MapSettings& settings, int width, int height) {
    MapRequest request;
    request.strPath = data.m_strPath;
    request.settings = settings;
    request.planWidth = width;
    request.planHeight = height;
    // offsets and deleted are parallel to the survey's list: index i of each is the list's point
    // i.
    request.offsets.reserve(data.m_listPoints.size());
    request.deleted.reserve(data.m_listPoints.size());
    for (const _scandata& point : data.m_listPoints) {
        request.offsets.push_back(point.offset);
        request.deleted.push_back(point.deleted != 0);
    }
    return request;
}

MapResult ComputeMap(const MapRequest& request, const std::atomic<bool>* pStop) {
    MapResult result;
    result.generation = request.generation;
    result.deleted = request.deleted;
    // Every listed point starts with no sample (-1) until the loop below gives it one.
    result.sampleIds.assign(request.offsets.size(), -1);
    result.strBefore = request.strBefore;
    const MapSettings& s = request.settings;
    std::vector<PointSample> read;
    result.read = ReadPointSamples(request.strPath, s.metric, s.selection, s.threshold, read,
                                   &result.sweptFrequencies);
    // A failed read returns only the status, with no grid.
    if (!result.read)
        return result;
    // The file's points in the order of the list, which keeps their offsets.
    std::unordered_map<std::uint64_t, std::size_t> indexOf;
    // For offsets [100, 220, 340], a read point at offset 220 maps to list index 1.
    for (std::size_t i = 0; i < request.offsets.size(); ++i)
        indexOf.emplace(request.offsets[i], i);
    std::vector<GridSample> samples;
    for (const PointSample& p : read) {
        const auto it = indexOf.find(p.offset);
        // A point whose offset is not listed, or whose list entry is deleted, is left out.
        if (it == indexOf.end() || request.deleted[it->second])
            continue;
        // Counted before the value check, so a swept point without a value still counts.
        result.nSwept += p.bSwept ? 1 : 0;
        if (!p.value)
            continue;
        // The sample id is the point's position in samples; result.samples grows alongside it, so
        // the two stay parallel.
        result.sampleIds[it->second] = static_cast<int>(samples.size());
        samples.push_back({p.x, p.y, *p.value});
        result.samples.push_back(p);
    }
    result.bStopped = Stopped(pStop);
    const bool bComparison = !request.strBefore.empty();
    // Only a map that reads the walls waits for them to be made.
    const bool bWalls = request.pPlanWalls && MapReadsWalls(bComparison ? ForComparison(s) : s);
    if (!result.bStopped)
        result.pGrid = MapGridOf(samples, s, bComparison, request.planWidth, request.planHeight,
                                 bWalls ? request.pPlanWalls->Get() : nullptr, pStop);
    // A null grid, whether skipped or stopped by MapGridOf, reports the job as stopped.
    result.bStopped = !result.pGrid;
    if (result.bStopped || !bComparison)
        return result;

    std::vector<PointSample> before;
    result.readBefore =
        ReadPointSamples(request.strBefore, s.metric, s.selection, s.threshold, before);
    if (!result.readBefore)
        return result;
    for (const PointSample& p : before)
        if (p.x >= request.planWidth || p.y >= request.planHeight) {
            result.bBeforeOffPlan = true;
            return result;
        }
    result.pBefore =
        ShepardGridOf(GridSamplesOf(before), s, request.planWidth, request.planHeight, pStop);
    result.bStopped = !result.pBefore;
    result.beforeSamples = std::move(before);
    // Without a Shepard grid in the model, comparison stays empty.
    if (!result.bStopped && result.pGrid->ShepardGrid())
        result.comparison =
            CompareGrids(*result.pGrid->ShepardGrid(), result.samples, *result.pBefore,
                         result.beforeSamples, DifferenceUnitOf(s.metric));
    return result;
}

} // namespace wabrin
