// Helpers for the link tests: waiting for a condition with a generous safety
// time-out, a notification target that counts, and byte I/O on a pseudo-terminal.
#pragma once

#include "platform/Notify.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wabrin::test {

using Bytes = std::vector<std::uint8_t>;

// Conditions are awaited, never timed: the time-out only stops a broken test.
constexpr auto kSafetyTimeout = std::chrono::seconds(30);

inline bool WaitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + kSafetyTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class CCountingTarget : public CNotifyTarget {
public:
    void PostNotify(unsigned wParam) override {
        std::lock_guard lock(m_mutex);
        ++(wParam == kNotifySweepDone ? m_nSweepDone : m_nNewReadings);
    }
    int NewReadings() const {
        std::lock_guard lock(m_mutex);
        return m_nNewReadings;
    }
    int SweepsDone() const {
        std::lock_guard lock(m_mutex);
        return m_nSweepDone;
    }

private:
    mutable std::mutex m_mutex;
    int m_nNewReadings = 0;
    int m_nSweepDone = 0;
};

inline void WriteAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd pfd{fd, POLLOUT, 0};
            poll(&pfd, 1, 100);
        }
    }
}

// Read exactly n bytes (fewer only when the safety time-out strikes).
inline Bytes ReadBytes(int fd, std::size_t n) {
    Bytes bytes;
    auto deadline = std::chrono::steady_clock::now() + kSafetyTimeout;
    while (bytes.size() < n && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        std::uint8_t buffer[256];
        std::size_t want = std::min(sizeof buffer, n - bytes.size());
        ssize_t got = read(fd, buffer, want);
        if (got > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace wabrin::test
