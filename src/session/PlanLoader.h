// Opening a projection off the window's thread: its picture is read and decoded on a
// thread of its own into the plan image the view paints, and the two work files beside
// it are written there after the plan has been handed over, so the window goes on
// painting and taking taps meanwhile. Only the newest open matters: an older one still
// being decoded is never shown.
#pragma once

#include "plan/SiteProjection.h"
#include "platform/Result.h"
#include "report/PlanImage.h"
#include "session/LatestWorker.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wabrin {

struct PlanRequest {
    std::uint64_t generation = 0;
    std::string strPath;
};

struct PlanResult {
    std::uint64_t generation = 0;
    bool bStopped = false;
    Status loaded; // on a failure there is no plan
    std::shared_ptr<CSiteProjection> pProjection;
    QImage plan;
};

class CPlanLoader {
public:
    // onReady: a plan is ready to be taken. onWorkFiles: the work files of a plan handed
    // over are written (or why not), with its generation. Both are called on the loader's
    // thread and may only post to the UI thread.
    CPlanLoader(std::function<void()> onReady,
                std::function<void(std::uint64_t generation, Status written)> onWorkFiles);

    // Opens the projection at strPath; its generation.
    std::uint64_t Post(const std::string& strPath);
    std::optional<PlanResult> Take() { return m_worker.Take(); }
    // Blocks until the newest open is decoded (its work files may still be under way).
    void Wait() { m_worker.Wait(); }
    bool Busy() const { return m_worker.Busy(); }

    // Called on the loader's thread as each open begins: tests hold the work back there
    // (null: none). For every loader of the process.
    static void SetJobGate(std::function<void()> gate);

private:
    PlanResult Load(const PlanRequest& request);
    void WriteWorkFiles();

    std::function<void(std::uint64_t, Status)> m_onWorkFiles;
    std::uint64_t m_nPosted = 0; // the UI thread's count, as the worker numbers them
    // The loader's thread's own: the plan whose work files are still to be written.
    std::string m_strLoadedPath;
    std::uint64_t m_nLoaded = 0;
    std::optional<PlanPicture> m_loaded;
    CLatestWorker<PlanRequest, PlanResult> m_worker; // last: it stops before the rest goes
};

} // namespace wabrin
