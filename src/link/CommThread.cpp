#include "link/CommThread.h"

#include "link/Com.h"
#include "link/Dispatch.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace wabrin {
namespace {

constexpr std::size_t kReadBufferSize = 10000;

} // namespace

CCommThread::CCommThread(CCom& com, CReceiverState& receiverState, CTransmitBuffer& transmit,
                         CParser* pParser)
    : m_com(com), m_receiverState(receiverState), m_transmit(transmit),
      m_pOwnParser(pParser ? nullptr : std::make_unique<CParser>()),
      m_parser(pParser ? *pParser : *m_pOwnParser) {
    m_hStopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CCommThread::CCommThread() : CCommThread(g_com, g_receiverState, g_transmit) {}

CCommThread::~CCommThread() {
    Stop();
    if (m_hStopEvent >= 0)
        close(m_hStopEvent);
}

bool CCommThread::Start() {
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable() || m_hStopEvent < 0)
        return false;
    eventfd_t value;
    (void)eventfd_read(m_hStopEvent, &value); // a stop request of an earlier run is spent
    m_nPacketsDispatched = 0;
    m_nReadsDone = 0;
    m_bPortLost = false;
    m_com.ThreadStarted();
    try {
        m_thread = std::thread(&CCommThread::CommThreadProc, this);
    } catch (const std::system_error&) {
        m_com.ThreadStopped();
        return false;
    }
    return true;
}

void CCommThread::Stop() {
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable())
        return;
    // Every wait of the thread includes the stop event, so it leaves its loop at once.
    (void)eventfd_write(m_hStopEvent, 1);
    m_thread.join();
}

bool CCommThread::IsRunning() const {
    std::lock_guard lock(m_mutex);
    return m_thread.joinable();
}

// Input before output: a pass reads what the port holds and dispatches it; only a
// pass that finds nothing to read writes the waiting frame. Between passes the
// thread sleeps in poll() until the port, the transmit event or the stop event
// wakes it, so a quiet link costs nothing and a command leaves at once.
void CCommThread::CommThreadProc() {
    std::vector<std::uint8_t> buffer(kReadBufferSize, 0);
    m_parser.ResetReceiver();
    int fdPort = m_com.m_hPort;
    for (;;) {
        pollfd fds[3] = {{m_hStopEvent, POLLIN, 0},
                         {m_transmit.EventFd(), POLLIN, 0},
                         {fdPort, POLLIN, 0}}; // a negative fd is skipped by poll
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[2].revents) {
            if (!ReadPort(fdPort, fds[2].revents, buffer.data(), buffer.size())) {
                // The device has gone: from now on commands are dropped, and the
                // owner hears of it (the notification only queues).
                fdPort = -1;
                m_bPortLost = true;
                // A sweep under way has ended with the board: nothing more of it comes.
                m_receiverState.WithLock([](ReceiverState& s) {
                    s.sweepRunning = false;
                    s.currentFrequency = 0;
                });
                m_receiverState.Notify(kNotifyConnectionLost);
            }
            continue;
        }
        if (fds[1].revents)
            WriteFrame(fdPort);
    }
    m_com.ThreadStopped();
}

// Read what the port holds and dispatch every packet completed by it, in order.
// False when the port reports that the device has gone.
bool CCommThread::ReadPort(int fd, short revents, std::uint8_t* buffer, std::size_t size) {
    ssize_t n = read(fd, buffer, size);
    if (n < 0) {
        bool bBroken = revents & (POLLERR | POLLHUP | POLLNVAL);
        return !bBroken && (errno == EAGAIN || errno == EINTR);
    }
    if (n == 0)
        return false; // end of file: hung up
    m_nReadsDone.fetch_add(1, std::memory_order_relaxed);
    // Packets are dispatched one by one in arrival order.
    m_parser.Feed(buffer, static_cast<std::size_t>(n),
                  [this](std::uint8_t type, const std::uint8_t* data, std::uint32_t length) {
                      DispatchPacket(m_receiverState, m_transmit, type, data, length);
                      m_nPacketsDispatched.fetch_add(1, std::memory_order_relaxed);
                  });
    return true;
}

// Take the waiting frame (this clears the transmit event) and write it whole. With
// no port the frame is dropped.
void CCommThread::WriteFrame(int fd) {
    std::vector<std::uint8_t> frame;
    if (!m_transmit.Take(frame) || fd < 0)
        return;
    std::size_t done = 0;
    while (done < frame.size()) {
        ssize_t n = write(fd, frame.data() + done, frame.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return; // a failed write drops the frame; there is no retry
        // The driver's queue is full: wait until it takes more, or until told to stop.
        pollfd fds[2] = {{m_hStopEvent, POLLIN, 0}, {fd, POLLOUT, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents || (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)))
            return;
    }
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace wabrin
