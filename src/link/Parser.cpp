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

void CParser::PutByte(std::uint8_t b) {
    switch (m_state) {
    case StateIdle:
        // Stray bytes between frames leave nothing to clear.
        if (b == kFrameMark)
            m_state = StateSync;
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

} // namespace wabrin
