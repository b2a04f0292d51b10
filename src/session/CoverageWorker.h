// The thread that runs the coverage model's full recomputes (ComputeMap), so the window
// goes on painting and taking taps meanwhile; only the newest request matters.
#pragma once

#include "session/CoverageJob.h"
#include "session/LatestWorker.h"

#include <functional>

namespace wabrin {

class CCoverageWorker : public CLatestWorker<MapRequest, MapResult> {
public:
    CCoverageWorker();

    // Called on the worker's thread as each job begins: tests hold the work back there
    // (null: none). For every worker of the process.
    static void SetJobGate(std::function<void()> gate);
};

} // namespace wabrin
