// A thread of its own for long work the window asks for (a map's full recompute, a plan's
// decoding), so the window goes on painting and taking taps meanwhile. Only the newest
// request matters: posting one stops the one under way and drops one still queued; its
// result waits until the window takes it. Request has a generation; Result has the same
// generation and bStopped (a newer request stopped it).
#pragma once

#include "session/WorkGate.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace wabrin {

template <class Request, class Result> class CLatestWorker {
public:
    // Computes a result; may stop early, with bStopped, once *pStop is set.
    using Job = std::function<Result(const Request&, const std::atomic<bool>* pStop)>;

    // Each job passes gate as it begins (tests hold the work back there).
    CLatestWorker(Job job, CWorkGate& gate) : m_job(std::move(job)), m_gate(gate) {}
    ~CLatestWorker() { Quit(); }
    CLatestWorker(const CLatestWorker&) = delete;
    CLatestWorker& operator=(const CLatestWorker&) = delete;

    // Called on the worker's thread when a result is ready to be taken (it may only post
    // a message to the UI thread). Set before the first Post.
    void SetOnReady(std::function<void()> onReady) { m_onReady = std::move(onReady); }
    // Called on the worker's thread after onReady, for what is left to do once the result
    // can be taken (and before the next job begins). Set before the first Post.
    void SetAfterReady(std::function<void()> afterReady) { m_afterReady = std::move(afterReady); }

    // Queues the request, numbered past every earlier one.
    void Post(Request request) {
        {
            std::lock_guard lock(m_mutex);
            request.generation = ++m_nPosted;
            m_queued = std::move(request);
            m_result.reset();
            m_bStop = true; // the job under way, if any; the worker clears it as it takes this one
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        }
        m_changed.notify_all();
    }
    // Forgets every request posted so far and any result not taken.
    void Cancel() {
        {
            std::lock_guard lock(m_mutex);
            m_queued.reset();
            m_result.reset();
            m_nTaken = m_nPosted;
            m_bStop = true;
        }
        m_changed.notify_all();
    }
    // The result of the newest request once it is done, else nothing.
    std::optional<Result> Take() {
        std::lock_guard lock(m_mutex);
        if (!m_result || m_result->generation != m_nPosted)
            return std::nullopt;
        m_nTaken = m_nPosted;
        std::optional<Result> result = std::move(m_result);
        m_result.reset();
        return result;
    }
    // Blocks until the newest request is done (or there is none).
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] {
            return m_nTaken == m_nPosted || (m_result && m_result->generation == m_nPosted);
        });
    }
    // A request posted whose result has not been taken.
    bool Busy() const {
        std::lock_guard lock(m_mutex);
        return m_nTaken != m_nPosted;
    }
    // Stops the job under way and joins the thread (the work after a ready result ends first).
    void Quit() {
        {
            std::lock_guard lock(m_mutex);
            m_bQuit = true;
            m_bStop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run() {
        for (;;) {
            Request request;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_bQuit || m_queued; });
                if (m_bQuit)
                    return;
                request = std::move(*m_queued);
                m_queued.reset();
                m_bStop = false;
            }
            m_gate.Pass();
            Result result = m_job(request, &m_bStop);
            bool bReady = false;
            {
                std::lock_guard lock(m_mutex);
                if (!result.bStopped && result.generation == m_nPosted && m_nTaken != m_nPosted) {
                    m_result = std::move(result);
                    bReady = true;
                }
            }
            m_changed.notify_all();
            if (bReady && m_onReady)
                m_onReady();
            if (bReady && m_afterReady)
                m_afterReady();
        }
    }

    Job m_job;
    CWorkGate& m_gate;
    std::function<void()> m_onReady;
    std::function<void()> m_afterReady;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex:
    std::optional<Request> m_queued;
    std::optional<Result> m_result;
    std::uint64_t m_nPosted = 0; // the newest request's generation
    std::uint64_t m_nTaken = 0;  // the newest generation taken or cancelled
    bool m_bQuit = false;
    std::atomic<bool> m_bStop{false}; // the job under way is superseded
    std::thread m_thread;             // started by the first Post
};

} // namespace wabrin
