/*
 * Decodes a projection's plan picture on a CLatestWorker thread and then writes the projection's
 * work files on that same thread. Load keeps the decoded picture in m_loaded and returns the plan
 * image. When the result is ready, the worker calls onReady so the window can take it, then calls
 * WriteWorkFiles. WriteWorkFiles writes from m_loaded, drops it and reports the generation to
 * onWorkFiles.
 */
#include "session/PlanLoader.h"

#include "platform/ReplaceFile.h"
#include "session/WorkGate.h"

namespace wabrin {
namespace {

CWorkGate g_gate;

} // namespace

void CPlanLoader::SetJobGate(std::function<void()> gate) {
    g_gate.Set(std::move(gate));
}

CPlanLoader::CPlanLoader(std::function<void()> onReady,
                         std::function<void(std::uint64_t, Status)> onWorkFiles)
    : m_onWorkFiles(std::move(onWorkFiles)),
      m_worker(
          [this](const PlanRequest& request, const std::atomic<bool>*) { return Load(request); },
          g_gate) {
    // onReady runs before afterReady, and both run before the next job, so the window can take the
    // plan before its work files are written.
    m_worker.SetOnReady(std::move(onReady));
    m_worker.SetAfterReady([this] { WriteWorkFiles(); });
}

std::uint64_t CPlanLoader::Post(const std::string& strPath) {
    PlanRequest request;
    request.strPath = strPath;
    m_worker.Post(std::move(request));
    // Each Post posts exactly one request, so this count equals the generation the worker gave it.
    return ++m_nPosted;
}

PlanResult CPlanLoader::Load(const PlanRequest& request) {
    PlanResult result;
    result.generation = request.generation;
    result.pProjection = std::make_shared<CSiteProjection>();
    std::optional<PlanPicture> read;
    result.loaded = result.pProjection->Load(
        request.strPath,
        [&read](UnfilledBytes& picture) -> Status {
            Result<PlanPicture> plan = ReadPlanPicture(picture);
            if (!plan)
                return plan.error();
            read = std::move(plan.value());
            return {};
        },
        CSiteProjection::WorkFiles::Later);
    // A load whose result was superseded never reaches WriteWorkFiles, so its picture is dropped
    // here; a failed load leaves none to write.
    m_loaded.reset();
    if (!result.loaded)
        return result;
    result.plan = std::move(read->image); // the file's bytes stay for the work file
    m_loaded = std::move(read);
    // Only the worker's thread touches these, in Load and then in WriteWorkFiles, so they need no
    // lock.
    m_strLoadedPath = request.strPath;
    m_nLoaded = request.generation;
    return result;
}

void CPlanLoader::WriteWorkFiles() {
    // Nothing is written after a failed load.
    if (!m_loaded)
        return;
    const Status written =
        CSiteProjection::WriteWorkFiles(m_strLoadedPath, [this](CFileReplacement& picture) {
            return WritePlanPicture(*m_loaded, picture);
        });
    m_loaded.reset(); // the picture's bytes now live only as long as the plan shown
    if (m_onWorkFiles)
        m_onWorkFiles(m_nLoaded, written);
}

} // namespace wabrin
