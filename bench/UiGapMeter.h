// How long the window's thread goes without turning its event loop: a 1 ms timer ticks on
// it from construction, and the longest gap between two ticks is what a surveyor would
// feel as a frozen window.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace wabrin::bench {

class CUiGapMeter {
public:
    CUiGapMeter() {
        m_clock.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const double now = ElapsedMs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_tick.start(1);
    }
    CUiGapMeter(const CUiGapMeter&) = delete;
    CUiGapMeter& operator=(const CUiGapMeter&) = delete;

    double ElapsedMs() const { return m_clock.nsecsElapsed() / 1e6; }
    // Stops ticking; the longest gap, counting the time since the last tick (or since
    // busySinceMs, when the thread was busy from earlier) as one.
    double Finish(double busySinceMs = 1e300) {
        m_tick.stop();
        return std::max(m_longest, ElapsedMs() - std::min(busySinceMs, m_last));
    }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    double m_last = 0;
    double m_longest = 0;
};

} // namespace wabrin::bench
