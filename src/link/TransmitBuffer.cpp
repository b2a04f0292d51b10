/*
 * A one-frame mailbox under a mutex. Place overwrites the slot and raises an eventfd counter, and
 * Take copies the slot out and drains the counter, so the descriptor polls readable while a frame
 * waits. SendCommand frames a command with BuildFrame and places it.
 */
#include "link/TransmitBuffer.h"

#include "link/Frame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace wabrin {

CTransmitBuffer::CTransmitBuffer() : frameBytes{} {
    // Readable while its counter is non-zero, so the communication thread can poll()
    // the port and the buffer together.
    m_nEventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CTransmitBuffer::~CTransmitBuffer() {
    if (m_nEventFd >= 0)
        close(m_nEventFd);
}

void CTransmitBuffer::Place(const std::uint8_t* frame, std::size_t n) {
    std::lock_guard lock(m_mutex);
    // Longer frames keep their first 128 bytes; for example, a 140-byte frame is cut to bytes 0 to
    // 127.
    frameLength = static_cast<std::uint32_t>(std::min(n, kFrameCapacity));
    if (frameLength > 0)
        std::memcpy(frameBytes, frame, frameLength);
    // The counter is written only on the first Place since the last Take, so it stays at 1 and one
    // read drains it; later Places just replace the frame.
    if (!m_bSignalled && m_nEventFd >= 0) {
        const std::uint64_t one = 1;
        while (write(m_nEventFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    m_bSignalled = true;
}

bool CTransmitBuffer::Take(std::vector<std::uint8_t>& frame) {
    std::lock_guard lock(m_mutex);
    if (!m_bSignalled)
        return false;
    frame.assign(frameBytes, frameBytes + frameLength);
    if (m_nEventFd >= 0) {
        std::uint64_t count = 0;
        // A non-semaphore eventfd read returns the whole counter and resets it to zero; EINTR
        // retries.
        while (read(m_nEventFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    m_bSignalled = false;
    return true;
}

bool CTransmitBuffer::IsSignalled() const {
    std::lock_guard lock(m_mutex);
    return m_bSignalled;
}

bool SendCommand(std::uint32_t n, const std::uint8_t* data, std::uint8_t type,
                 CTransmitBuffer& buffer) {
    // With n equal to zero the data pointer is passed as nullptr, and the loop in BuildFrame reads
    // nothing.
    const std::vector<std::uint8_t> frame = BuildFrame(type, n > 0 ? data : nullptr, n);
    buffer.Place(frame.data(), frame.size());
    return true;
}

} // namespace wabrin
