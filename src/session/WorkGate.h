// A hook a long job on another thread passes through once it has started: tests hold the
// job there (a latch they open) to show that the window answers meanwhile. Empty, it
// costs a lock and nothing else.
#pragma once

#include <functional>
#include <mutex>

namespace wabrin {

class CWorkGate {
public:
    void Set(std::function<void()> gate) {
        std::lock_guard lock(m_mutex);
        m_gate = std::move(gate);
    }
    // Runs the gate, if one is set, outside the lock.
    void Pass() {
        std::function<void()> gate;
        {
            std::lock_guard lock(m_mutex);
            gate = m_gate;
        }
        if (gate)
            gate();
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_gate;
};

} // namespace wabrin
