// The frame receiver: a byte-driven state machine over the start, type, payload and
// end of a frame, undoing the 0x11 0x14 stuffing.
#include "link/Parser.h"

#include "link/Frame.h"

#include <cstring>

namespace wabrin {

CParser::CParser() : m_data{}, m_type(0), m_length(0), m_state(StateIdle), m_nWritten(0) {}

void CParser::BackToIdle() {
    std::memset(m_data, 0, m_nWritten);
    m_nWritten = 0;
    m_length = 0;
    m_state = StateIdle;
}

void CParser::ResetReceiver() {
    BackToIdle();
}

void CParser::PutFrameByte(std::uint8_t b) {
    switch (m_state) {
    case StateIdle:
        PutByte(b);
        return;
    case StateSync:
        if (b == kFrameStart)
            m_state = StateType;
        else
            BackToIdle();
        return;
    case StateType:
        m_type = b;
        m_state = b == kFrameMark ? StateTypeStuff : StatePayload;
        return;
    case StateTypeStuff:
        if (b == kFrameStuff)
            m_state = StatePayload;
        else
            BackToIdle();
        return;
    case StatePayload:
        if (b == kFrameMark) {
            m_state = StateMarker;
            return;
        }
        break;
    case StateMarker:
        if (b == kFrameEnd) {
            m_state = StateComplete;
            return;
        }
        if (b != kFrameStuff) {
            BackToIdle(); // the partial packet is dropped
            return;
        }
        b = kFrameMark;
        m_state = StatePayload;
        break;
    case StateComplete:
        return; // waits for ResetReceiver
    default:
        BackToIdle();
        return;
    }
    // Store one unstuffed payload byte, or drop a frame too long for the buffer.
    if (m_length >= kBufferSize) {
        BackToIdle();
        return;
    }
    m_data[m_length++] = b;
    if (m_length > m_nWritten)
        m_nWritten = m_length;
}

std::size_t CParser::PutBytes(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && m_state != StateComplete) {
        if (m_state == StateIdle) {
            // Nothing but a first start byte matters here; frames usually follow
            // each other directly, so look at the next byte before searching.
            if (p[i] != kFrameMark) {
                const void* pMark = std::memchr(p + i, kFrameMark, n - i);
                if (!pMark)
                    return n;
                i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(pMark) - p);
            }
            ++i;
            m_state = StateSync;
        } else if (m_state == StatePayload) {
            // Copy the run of payload bytes up to the next 0x11 in one go.
            const std::uint8_t* pRun = p + i;
            const void* pMark = std::memchr(pRun, kFrameMark, n - i);
            const std::size_t run =
                pMark ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(pMark) - pRun)
                      : n - i;
            const std::size_t room = kBufferSize - m_length;
            if (run > room) {
                // The byte after the room would not fit: that byte is discarded and the
                // frame dropped, exactly as byte by byte.
                BackToIdle();
                i += room + 1;
                continue;
            }
            std::memcpy(m_data + m_length, pRun, run);
            m_length += static_cast<std::uint32_t>(run);
            if (m_length > m_nWritten)
                m_nWritten = m_length;
            i += run;
            if (pMark) {
                m_state = StateMarker;
                ++i;
            }
        } else {
            PutByte(p[i++]);
        }
    }
    return i;
}

} // namespace wabrin
