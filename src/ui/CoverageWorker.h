// The thread that runs the coverage layer's full recomputes, so the window goes on
// painting and taking taps meanwhile. Only the newest request matters: posting one stops
// the one under way and drops one still queued; its result waits until the layer takes it.
#pragma once

#include "ui/CoverageJob.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace wabrin {

class CCoverageWorker {
public:
    CCoverageWorker() = default;
    ~CCoverageWorker(); // stops the job under way and joins the thread
    CCoverageWorker(const CCoverageWorker&) = delete;
    CCoverageWorker& operator=(const CCoverageWorker&) = delete;

    // Called on the worker's thread when a result is ready to be taken (it may only post
    // a message to the UI thread). Set before the first Post.
    void SetOnReady(std::function<void()> onReady) { m_onReady = std::move(onReady); }

    // Queues the request, numbered past every earlier one.
    void Post(MapRequest request);
    // Forgets every request posted so far and any result not taken.
    void Cancel();
    // The result of the newest request once it is done, else nothing.
    std::optional<MapResult> Take();
    // Blocks until the newest request is done (or there is none).
    void Wait();
    // A request posted whose result has not been taken.
    bool Busy() const;

    // Called on the worker's thread as each job begins: tests hold the work back there
    // (null: none). For every worker of the process.
    static void SetJobGate(std::function<void()> gate);

private:
    void Run();

    std::function<void()> m_onReady;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex:
    std::optional<MapRequest> m_queued;
    std::optional<MapResult> m_result;
    std::uint64_t m_nPosted = 0; // the newest request's generation
    std::uint64_t m_nTaken = 0;  // the newest generation taken or cancelled
    bool m_bQuit = false;
    std::atomic<bool> m_bStop{false}; // the job under way is superseded
    std::thread m_thread;             // started by the first Post
};

} // namespace wabrin
