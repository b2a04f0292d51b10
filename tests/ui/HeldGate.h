// Holds a worker's thread back at the start of each job until the test opens the gate;
// open (and gone) at the end of the test whatever happened, so the worker can be joined.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace wabrin::test {

class CHeldGate {
public:
    using Setter = void (*)(std::function<void()>);
    explicit CHeldGate(Setter set) : m_set(set) {
        m_set([this] {
            std::unique_lock lock(m_mutex);
            ++m_nReached;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_bOpen; });
        });
    }
    ~CHeldGate() {
        Open();
        m_set(nullptr);
    }
    CHeldGate(const CHeldGate&) = delete;
    CHeldGate& operator=(const CHeldGate&) = delete;
    void Open() {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }
    // How many jobs have come to the gate.
    int Reached() {
        std::lock_guard lock(m_mutex);
        return m_nReached;
    }

private:
    Setter m_set;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bOpen = false;
    int m_nReached = 0;
};

} // namespace wabrin::test
