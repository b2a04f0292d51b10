// Processing events until something has happened: for scripted runs of the collector
// (the README's walk-through and the GUI tests), where no one clicks.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace wabrin {

// Keeps processing events until the condition holds; false after nTimeoutMs.
inline bool WaitUntil(const std::function<bool()>& condition, int nTimeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace wabrin
