/*
 * Runs the reader side of the position FIFO on its own thread and gives the static writer side for
 * other processes. Open makes and opens the FIFO plus an eventfd used only to stop, then starts
 * Serve. Serve polls both descriptors, joins bytes into lines and hands each parsed "X,Y" to the
 * receiver on that thread. Close must be called from outside that thread: it signals the eventfd,
 * joins, closes both descriptors and unlinks the path.
 */
#include "sim/PositionChannel.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wabrin {
namespace {

bool ParseLine(const std::string& line, double& x, double& y) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos)
        return false;
    const char* p = line.data();
    const char* end = p + line.size();
    auto [px, ex] = std::from_chars(p, p + comma, x);
    auto [py, ey] = std::from_chars(p + comma + 1, end, y);
    // Each number must fill its field exactly. "120,340" gives 120 and 340, while "120, 340" and
    // "12,3x" are rejected, because from_chars skips no spaces and stops at the x.
    return ex == std::errc() && px == p + comma && ey == std::errc() && py == end;
}

} // namespace

Status CPositionChannel::Open(const std::string& path, Receiver receiver) {
    Close();
    // mkfifo fails when path already exists, a leftover FIFO included.
    if (mkfifo(path.c_str(), 0600) != 0)
        return SystemFailure("make the pipe", path, errno);
    // Opened for writing too, so that it never reads as ended between writers.
    m_fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    m_hStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0 || m_hStop < 0) {
        const int err = errno;
        // The path is set first so that Close unlinks the FIFO made just above.
        m_strPath = path;
        Close();
        return SystemFailure("open the pipe", path, err);
    }
    m_strPath = path;
    m_receiver = std::move(receiver);
    m_thread = std::thread(&CPositionChannel::Serve, this);
    return {};
}

void CPositionChannel::Close() {
    if (m_thread.joinable()) {
        (void)eventfd_write(m_hStop, 1);
        m_thread.join();
    }
    for (int* fd : {&m_fd, &m_hStop})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!m_strPath.empty())
        ::unlink(m_strPath.c_str());
    m_strPath.clear();
}

void CPositionChannel::Serve() {
    std::string pending;
    char buffer[512];
    for (;;) {
        pollfd fds[2] = {{m_hStop, POLLIN, 0}, {m_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so a wakeup with nothing to read gives EAGAIN and the
        // loop polls again.
        if (n <= 0)
            continue;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            double x = 0, y = 0;
            if (ParseLine(pending.substr(0, newline), x, y))
                m_receiver(x, y);
            // A line that does not parse is dropped with the others.
            pending.erase(0, newline + 1);
        }
        // Without this, a writer that never sends a newline would grow pending without limit.
        if (pending.size() > 4096) // not a position: drop it
            pending.clear();
    }
}

Status CPositionChannel::Send(const std::string& path, long x, long y) {
    // Non-blocking: a pipe that nobody reads is an error at once, not a hang.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SystemFailure("open the pipe", path, errno);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%ld,%ld\n", x, y);
    const bool bWritten = ::write(fd, line, static_cast<std::size_t>(n)) == n;
    // A short write can leave errno at 0, so EIO stands in to keep the failure reportable.
    const int err = bWritten ? 0 : (errno != 0 ? errno : EIO);
    ::close(fd);
    if (!bWritten)
        return SystemFailure("write to the pipe", path, err);
    return {};
}

} // namespace wabrin
