// The single-frame mailbox from the UI thread (and the dispatcher) to the
// communication thread, and SendCommand, which frames a command into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace wabrin {

// One waiting frame at most; the latest placed frame wins.
class CTransmitBuffer {
public:
    static constexpr std::size_t kFrameCapacity = 128;
    CTransmitBuffer();
    ~CTransmitBuffer();
    CTransmitBuffer(const CTransmitBuffer&) = delete;
    CTransmitBuffer& operator=(const CTransmitBuffer&) = delete;

    // Keep the first 128 bytes of the frame and signal the event.
    void Place(const std::uint8_t* frame, std::size_t n);
    // Take the waiting frame and clear the event; false when nothing waits.
    bool Take(std::vector<std::uint8_t>& frame);
    bool IsSignalled() const;
    // A descriptor that polls readable while a frame waits (for the link's poll()).
    int EventFd() const { return m_nEventFd; }

private:
    mutable std::mutex m_mutex;
    std::uint8_t frameBytes[kFrameCapacity];
    std::uint32_t frameLength = 0;
    bool m_bSignalled = false; // hSendEvent
    int m_nEventFd = -1;
};

extern CTransmitBuffer g_transmit;

// Frame the command and place it in the buffer; always true.
bool SendCommand(std::uint32_t n, const std::uint8_t* data, std::uint8_t type,
                 CTransmitBuffer& buffer = g_transmit);

} // namespace wabrin
