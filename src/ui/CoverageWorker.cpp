/*
 * Runs map recomputes on one background thread, started by the first Post. m_queued holds at most
 * one request, since each Post overwrites it. The generation counters m_nPosted and m_nTaken
 * decide whether a finished result is current, and m_bStop is passed to ComputeMap so it can stop
 * a superseded job.
 */
#include "ui/CoverageWorker.h"

#include "ui/WorkGate.h"

namespace wabrin {
namespace {

// One gate shared by every worker in the process, as SetJobGate is static.
CWorkGate g_gate;

} // namespace

void CCoverageWorker::SetJobGate(std::function<void()> gate) {
    g_gate.Set(std::move(gate));
}

CCoverageWorker::~CCoverageWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
        m_bStop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CCoverageWorker::Post(MapRequest request) {
    {
        std::lock_guard lock(m_mutex);
        // Generations start at 1. Clearing the result means Take can never hand back an older map.
        request.generation = ++m_nPosted;
        m_queued = std::move(request);
        m_result.reset();
        m_bStop = true; // the job under way, if any; the worker clears it as it takes this one
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

void CCoverageWorker::Cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_queued.reset();
        m_result.reset();
        // Matching the counters makes Busy return false and releases Wait.
        m_nTaken = m_nPosted;
        m_bStop = true;
    }
    m_changed.notify_all();
}

std::optional<MapResult> CCoverageWorker::Take() {
    std::lock_guard lock(m_mutex);
    // A result from an older generation stays put and is never returned.
    if (!m_result || m_result->generation != m_nPosted)
        return std::nullopt;
    m_nTaken = m_nPosted;
    std::optional<MapResult> result = std::move(m_result);
    m_result.reset();
    return result;
}

void CCoverageWorker::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        return m_nTaken == m_nPosted || (m_result && m_result->generation == m_nPosted);
    });
}

bool CCoverageWorker::Busy() const {
    std::lock_guard lock(m_mutex);
    return m_nTaken != m_nPosted;
}

void CCoverageWorker::Run() {
    for (;;) {
        MapRequest request;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_bQuit || m_queued; });
            if (m_bQuit)
                return;
            request = std::move(*m_queued);
            m_queued.reset();
            // Cleared under the lock; a later Post sets it again and so stops this job.
            m_bStop = false;
        }
        g_gate.Pass();
        MapResult result = ComputeMap(request, &m_bStop);
        bool bReady = false;
        {
            std::lock_guard lock(m_mutex);
            // A result is kept only if the job ran to the end, is still the newest, and was not
            // cancelled or taken.
            if (!result.bStopped && result.generation == m_nPosted && m_nTaken != m_nPosted) {
                m_result = std::move(result);
                bReady = true;
            }
        }
        m_changed.notify_all();
        // Called outside the lock.
        if (bReady && m_onReady)
            m_onReady();
    }
}

} // namespace wabrin
