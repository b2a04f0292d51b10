// A full recompute of the coverage model as one job: what it needs is copied on the UI
// thread when it is asked for, so the worker that runs it shares nothing with the
// collector while it runs (it reads the survey file by its name, as another reader would).
#pragma once

#include "coverage/Grid.h"
#include "coverage/MapModel.h"
#include "coverage/MapSettings.h"
#include "coverage/Significance.h"
#include "coverage/SurveyPoints.h"
#include "coverage/WallMap.h"
#include "platform/Result.h"

#include <QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

class CSiteData;

// The walls of one plan (WallsOfPlan), made by the first job that asks for them, on its
// thread, and kept for every later job on that plan: a plan of 8000 x 6000 takes about
// half a second, which the window's thread never spends. Holds the plan (shared, not
// copied) until they are made.
class CPlanWalls {
public:
    explicit CPlanWalls(QImage plan) : m_plan(std::move(plan)) {}
    // The walls, made now when no job has made them yet (another job asking meanwhile
    // waits for them); null for an empty plan.
    std::shared_ptr<const CWallMap> Get();
    // Made already: the walls, without waiting or making them.
    std::shared_ptr<const CWallMap> Made() const;

    // Called on the job's thread as the walls begin to be made: tests hold the work back
    // there (null: none). For every plan of the process.
    static void SetMakeGate(std::function<void()> gate);

private:
    std::mutex m_making;        // held by the job making them
    mutable std::mutex m_mutex; // guards what follows, never held while they are made
    QImage m_plan;              // dropped once the walls are made (under m_making)
    bool m_bMade = false;
    std::shared_ptr<const CWallMap> m_pWalls;
};

struct MapRequest {
    std::uint64_t generation = 0; // the worker's count of requests
    std::string strPath;          // the survey file
    MapSettings settings;
    int planWidth = 0;
    int planHeight = 0;
    // The survey's list of points when the recompute was asked for: the file's points at
    // other offsets came later and are the model's to add.
    std::vector<std::uint64_t> offsets;
    std::vector<bool> deleted;
    std::string strBefore; // the survey compared with; empty for none
    // The walls of the plan, for the model method's wall term and every method's
    // leave-one-out of it; null: distance alone.
    std::shared_ptr<CPlanWalls> pPlanWalls;
};

struct MapResult {
    std::uint64_t generation = 0;
    bool bStopped = false; // a newer request stopped it: nothing else holds
    Status read;           // the survey's; on a failure there is no grid
    std::unique_ptr<CMapModel> pGrid;
    std::vector<int> sampleIds;       // per point of the request's list: its sample, -1 for none
    std::vector<PointSample> samples; // by the grid's sample id, with their errors
    std::vector<bool> deleted;        // the request's
    int nSwept = 0;                   // live positions that swept the selection
    std::vector<std::uint32_t> sweptFrequencies; // the channels the live points swept, sorted
    // The comparison's, when the request names one: its failure to read, whether a
    // point lies off the plan, else its grid.
    std::string strBefore;
    Status readBefore;
    bool bBeforeOffPlan = false;
    std::unique_ptr<CCoverageGrid> pBefore;
    std::vector<PointSample> beforeSamples;
    // The difference of the two, with its significance, computed here rather than on the
    // window's thread.
    std::optional<GridComparison> comparison;
};

// The request for a full recompute of the survey as data holds it (its points, deleted or
// not), with the settings, on a plan of width x height; without walls until pPlanWalls is set.
MapRequest MapRequestOf(const CSiteData& data, const MapSettings& settings, int width, int height);

// The map of the settings over the samples on a plan of width x height, with the plan's
// walls (null: none): the one place the collector's maps are computed (a comparison's by
// local Shepard, whose weights its significance is made of). Null when *pStop was set
// before it was done.
std::unique_ptr<CMapModel> MapGridOf(const std::vector<GridSample>& samples,
                                     const MapSettings& settings, bool bComparison, int width,
                                     int height, std::shared_ptr<const CWallMap> pWalls,
                                     const std::atomic<bool>* pStop);
// The local Shepard grid of a compared survey on the same plan; null when stopped.
std::unique_ptr<CCoverageGrid> ShepardGridOf(const std::vector<GridSample>& samples,
                                             const MapSettings& settings, int width, int height,
                                             const std::atomic<bool>* pStop);

// Reads the survey (and the compared one) and computes their grids; stops early, with
// bStopped, once *pStop is set.
MapResult ComputeMap(const MapRequest& request, const std::atomic<bool>* pStop);

} // namespace wabrin
