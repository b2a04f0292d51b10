// CParser: the frame receiver. Fed bytes, it finds frames, undoes the stuffing and
// hands every complete packet to the caller: Feed calls back once per packet and
// makes room for the next; PutByte/PutBytes hold one packet until ResetReceiver.
#pragma once

#include "link/Frame.h"

#include <cstddef>
#include <cstdint>

namespace wabrin {

// The packet hand-off for any receiver with CParser's members: each of n bytes through
// PutByte, and every packet they complete to onPacket(m_type, m_data, m_length) before
// ResetReceiver makes room for the next.
template <class Receiver, class F>
void FeedEachByte(Receiver& receiver, const std::uint8_t* p, std::size_t n, F&& onPacket) {
    for (std::size_t i = 0; i < n; ++i) {
        receiver.PutByte(p[i]);
        if (receiver.HasPacket()) {
            onPacket(receiver.m_type, static_cast<const std::uint8_t*>(receiver.m_data),
                     receiver.m_length);
            receiver.ResetReceiver();
        }
    }
}

class CParser {
public:
    static constexpr std::uint32_t kBufferSize = 8192;
    enum : std::int16_t {
        StateIdle = 0,
        StateSync = 16,
        StateType = 32,
        StateTypeStuff = 48,
        StatePayload = 64,
        StateMarker = 80,
        StateComplete = 96,
    };

    CParser();
    virtual ~CParser() = default;

    // A payload that would pass kBufferSize bytes is dropped and the receiver returns
    // to idle; nothing is ever written outside m_data.
    void PutByte(std::uint8_t b) {
        // Inline for the idle state, where stray bytes between frames are only skipped.
        if (m_state == StateIdle) {
            if (b == kFrameMark)
                m_state = StateSync;
            return;
        }
        PutFrameByte(b);
    }
    // Feed up to n bytes, stopping right after the byte that completes a packet; the
    // result is the number of bytes taken. Same outcome as n calls of PutByte, but
    // skips garbage and copies payload runs in bulk.
    std::size_t PutBytes(const std::uint8_t* p, std::size_t n);
    void ResetReceiver();
    bool HasPacket() const { return m_state == StateComplete; }

    // Feed all n bytes; for every packet they complete, in order, call
    // onPacket(m_type, m_data, m_length) (payload with its check byte, zero beyond
    // it), then reset for the next frame.
    template <class F> void Feed(const std::uint8_t* p, std::size_t n, F&& onPacket) {
        for (std::size_t i = 0; i < n;) {
            i += PutBytes(p + i, n - i);
            if (HasPacket()) {
                onPacket(m_type, static_cast<const std::uint8_t*>(m_data), m_length);
                ResetReceiver();
            }
        }
    }
    // The same, one PutByte at a time (the reference that Feed must match).
    template <class F> void FeedByteByByte(const std::uint8_t* p, std::size_t n, F&& onPacket) {
        FeedEachByte(*this, p, n, onPacket);
    }

    // Payload (check byte included); every byte past m_length is zero.
    std::uint8_t m_data[kBufferSize];
    std::uint8_t m_type;
    std::uint32_t m_length;
    std::int16_t m_state;

private:
    void PutFrameByte(std::uint8_t b);
    void BackToIdle();
    // Bytes of m_data written since the last clear: returning to idle clears only
    // these, so the zero tail holds without wiping 8 KB on every stray byte.
    std::uint32_t m_nWritten;
};

} // namespace wabrin
