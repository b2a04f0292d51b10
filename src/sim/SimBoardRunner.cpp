#include "sim/SimBoardRunner.h"

#include "platform/FileError.h"
#include "sim/SimBoard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace wabrin {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kReceivedLimit = 1 << 20;
constexpr std::size_t kPacedChunk = 16; // about 1.4 ms of line time per write
constexpr std::size_t kUnpacedBatch = 4096;
constexpr auto kIdleGap = std::chrono::milliseconds(20);
constexpr auto kByteTime =
    std::chrono::nanoseconds(1'000'000'000 / CSimBoardRunner::kBytesPerSecond);

timespec ToTimespec(Clock::duration d) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    if (ns < 0)
        ns = 0;
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

} // namespace

Result<std::string> CSimBoardRunner::Start(bool bPaced) {
    Stop();
    if (Status opened = m_pty.Open(); !opened)
        return opened.error();
    m_hStopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_hStopEvent < 0) {
        const int err = errno;
        m_pty.Close();
        return Refusal("start the simulated board", "", SystemErrorText(err));
    }
    {
        std::lock_guard lock(m_mutex);
        m_received.clear();
    }
    m_nBytesSent = 0;
    m_thread = std::thread(&CSimBoardRunner::Serve, this, bPaced);
    return m_pty.SlavePath();
}

void CSimBoardRunner::Stop() {
    if (m_thread.joinable()) {
        (void)eventfd_write(m_hStopEvent, 1);
        m_thread.join();
    }
    if (m_hStopEvent >= 0)
        close(m_hStopEvent);
    m_hStopEvent = -1;
    m_pty.Close();
}

void CSimBoardRunner::SetPosition(double x, double y) {
    std::lock_guard lock(m_mutex);
    m_position = {x, y};
}

std::string CSimBoardRunner::DevicePath() const {
    return m_pty.SlavePath();
}

std::vector<std::uint8_t> CSimBoardRunner::ReceivedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

// One loop: read the collector's commands whenever they come, and write the board's
// frames, one after the other, either as fast as the pseudo-terminal takes them or
// no faster than the line rate. Paced, byte k of a burst is due k byte times after
// the burst began, so a burst ends exactly one wire time after its start.
void CSimBoardRunner::Serve(bool bPaced) {
    CSimBoard board(m_nSeed, m_quirks);
    if (m_pSite)
        board.SetSite(m_pSite, [this] {
            std::lock_guard lock(m_mutex);
            return m_position;
        });
    const int fd = m_pty.MasterFd();
    std::vector<std::uint8_t> out;
    std::size_t outPos = 0;
    Clock::time_point burstStart = Clock::now();
    std::uint64_t burstBytes = 0;
    bool bBlocked = false; // the pseudo-terminal's queue is full
    std::uint8_t buffer[4096];
    for (;;) {
        if (outPos == out.size()) {
            out.clear();
            outPos = 0;
            if (board.NextFrame(out) && bPaced) {
                Clock::time_point now = Clock::now();
                // Frames that follow each other closely stay one burst, so that
                // wake-up delays between frames do not add up.
                if (now > burstStart + burstBytes * kByteTime + kIdleGap) { // the line was idle
                    burstStart = now;
                    burstBytes = 0;
                }
            }
            // Unpaced, frames go out in batches: fewer system calls, same bytes.
            std::vector<std::uint8_t> frame;
            while (!bPaced && out.size() < kUnpacedBatch && board.NextFrame(frame))
                out.insert(out.end(), frame.begin(), frame.end());
        }
        bool bHaveOutput = outPos < out.size();
        std::size_t due = out.size() - outPos;
        timespec wait{};
        timespec* pWait = nullptr;
        if (bHaveOutput && bPaced && !bBlocked) {
            auto elapsed = Clock::now() - burstStart;
            std::uint64_t allowed = static_cast<std::uint64_t>(elapsed / kByteTime);
            due = allowed > burstBytes ? std::min<std::uint64_t>(allowed - burstBytes, due) : 0;
            if (due == 0) {
                std::size_t chunk = std::min(kPacedChunk, out.size() - outPos);
                wait = ToTimespec(burstStart + (burstBytes + chunk) * kByteTime - Clock::now());
                pWait = &wait;
            }
        }
        bool bWantWrite = bHaveOutput && due > 0;
        pollfd fds[2] = {{m_hStopEvent, POLLIN, 0},
                         {fd, static_cast<short>(POLLIN | (bBlocked ? POLLOUT : 0)), 0}};
        if (bWantWrite && !bBlocked) {
            wait = timespec{};
            pWait = &wait;
        }
        if (ppoll(fds, 2, pWait, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLOUT)
            bBlocked = false;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                board.Receive(buffer, static_cast<std::size_t>(n));
                {
                    std::lock_guard lock(m_mutex);
                    std::size_t keep = std::min(kReceivedLimit - m_received.size(), std::size_t(n));
                    m_received.insert(m_received.end(), buffer, buffer + keep);
                }
                if (board.HungUp()) {
                    // Gone as a board that is unplugged: the collector's end hangs up.
                    m_pty.HangUp();
                    return;
                }
            } else if (fds[1].revents & (POLLHUP | POLLERR)) {
                // Nobody on the other side: look again later instead of spinning.
                pollfd stop{m_hStopEvent, POLLIN, 0};
                (void)poll(&stop, 1, 50);
            }
        }
        if (bWantWrite && !bBlocked) {
            ssize_t n = write(fd, out.data() + outPos, due);
            if (n > 0) {
                outPos += static_cast<std::size_t>(n);
                burstBytes += static_cast<std::uint64_t>(n);
                m_nBytesSent.fetch_add(static_cast<std::uint64_t>(n));
            } else if (n < 0 && errno == EAGAIN) {
                bBlocked = true;
            }
        }
    }
}

} // namespace wabrin
