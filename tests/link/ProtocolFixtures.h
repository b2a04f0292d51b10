// Helpers for the protocol tests: board messages as they arrive on the wire, a
// recording notification target, and a feeder that runs bytes through the receiver
// into the dispatcher the way the communication thread does.
#pragma once

#include "link/ChannelTable.h"
#include "link/Dispatch.h"
#include "link/Frame.h"
#include "link/Parser.h"
#include "link/ReceiverState.h"
#include "link/Sweep.h"
#include "link/TransmitBuffer.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace wabrin::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes BoardMessage(std::uint8_t type, const Bytes& data = {}) {
    return BuildBoardFrame(type, data.data(), data.size());
}

inline void PutLe(Bytes& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline Bytes FrequencyMessage(std::uint32_t frequency) {
    Bytes data;
    PutLe(data, frequency, 4);
    return BoardMessage(12, data);
}

// The 33-byte board record: index, eleven filler bytes, five range powers with a
// filler pair after each of the first four, total power.
inline Bytes RecordBytes(std::uint16_t index, std::int16_t totalPower,
                         std::initializer_list<std::int16_t> ranges = {0, 0, 0, 0, 0},
                         std::uint8_t filler = 0x5A) {
    Bytes r;
    PutLe(r, index, 2);
    r.insert(r.end(), 11, filler);
    for (std::int16_t range : ranges) {
        PutLe(r, static_cast<std::uint16_t>(range), 2);
        if (r.size() < 31)
            r.insert(r.end(), 2, filler);
    }
    PutLe(r, static_cast<std::uint16_t>(totalPower), 2);
    return r;
}

inline Bytes RecordMessage(std::uint16_t index, std::int16_t totalPower,
                           std::initializer_list<std::int16_t> ranges = {0, 0, 0, 0, 0}) {
    return BoardMessage(11, RecordBytes(index, totalPower, ranges));
}

inline void Append(Bytes& stream, const Bytes& more) {
    stream.insert(stream.end(), more.begin(), more.end());
}

class CRecordingTarget : public CNotifyTarget {
public:
    void PostNotify(unsigned wParam) override {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(wParam);
    }
    std::vector<unsigned> Posted() {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }
    std::size_t Count(unsigned wParam) {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (unsigned w : m_posted)
            n += w == wParam;
        return n;
    }

private:
    std::mutex m_mutex;
    std::vector<unsigned> m_posted;
};

// The communication thread's loop, without the port.
class CBoardFeed {
public:
    CBoardFeed(CReceiverState& receiverState, CTransmitBuffer& buffer)
        : m_receiverState(receiverState), m_buffer(buffer), m_pParser(std::make_unique<CParser>()) {
    }

    void Feed(const Bytes& bytes) {
        m_pParser->FeedByteByByte(
            bytes.data(), bytes.size(),
            [this](std::uint8_t type, const std::uint8_t* data, std::uint32_t length) {
                DispatchPacket(m_receiverState, m_buffer, type, data, length);
            });
    }

private:
    CReceiverState& m_receiverState;
    CTransmitBuffer& m_buffer;
    std::unique_ptr<CParser> m_pParser;
};

inline Bytes Taken(CTransmitBuffer& buffer) {
    Bytes frame;
    buffer.Take(frame);
    return frame;
}

} // namespace wabrin::test
