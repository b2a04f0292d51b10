// Feeds outside bytes through the frame receiver into the dispatcher, as the
// communication thread does. A second receiver takes the same bytes in chunks and
// must find exactly the same packets; every packet must keep the zero tail.
#include "link/Commands.h"
#include "link/Dispatch.h"
#include "link/Parser.h"
#include "link/ReceiverState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace wabrin;

class CCountingTarget : public CNotifyTarget {
public:
    void PostNotify(unsigned wParam) override {
        if (wParam > kNotifySweepDone)
            __builtin_trap();
        ++m_nPosted;
    }
    unsigned m_nPosted = 0;
};

struct Packet {
    std::uint8_t type;
    std::vector<std::uint8_t> payload;
    bool operator==(const Packet&) const = default;
};

// Back to the initial values except the record table, which steers nothing and
// would cost a megabyte of clearing per input.
void RestoreState(CReceiver& receiver, const ReceiverState& initial) {
    receiver.WithLock([&](ReceiverState& s) {
        std::memcpy(s.serialNumber, initial.serialNumber, sizeof s.serialNumber);
        std::memcpy(s.firmwareVersion, initial.firmwareVersion, sizeof s.firmwareVersion);
        s.recordCount = initial.recordCount;
        s.lastPower = initial.lastPower;
        s.sweepMaxPower = initial.sweepMaxPower;
        s.lastRangePower = initial.lastRangePower;
        s.recordsPerChannel = initial.recordsPerChannel;
        s.channelCount = initial.channelCount;
        std::copy(std::begin(initial.frequencyList), std::end(initial.frequencyList),
                  s.frequencyList);
        std::copy(std::begin(initial.slotMaxPower), std::end(initial.slotMaxPower), s.slotMaxPower);
        std::copy(std::begin(initial.slotMaxRangePower), std::end(initial.slotMaxRangePower),
                  s.slotMaxRangePower);
        s.currentFrequency = initial.currentFrequency;
        s.sweepRunning = initial.sweepRunning;
        return 0;
    });
}

// Up to limit bytes past the payload (the whole tail by default) must be zero.
void CheckZeroTail(const CParser& parser, std::uint32_t limit = CParser::kBufferSize) {
    const std::uint32_t end = std::min(CParser::kBufferSize, parser.m_length + limit);
    for (std::uint32_t i = parser.m_length; i < end; ++i)
        if (parser.m_data[i] != 0)
            __builtin_trap();
}

Packet Take(CParser& parser) {
    Packet packet{parser.m_type, {parser.m_data, parser.m_data + parser.m_length}};
    parser.ResetReceiver();
    return packet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ReceiverState* pInitial = new ReceiverState;
    static CReceiver* pReceiver = new CReceiver;
    static CTransmitBuffer* pTransmit = new CTransmitBuffer;
    static CParser* pOne = new CParser;
    static CParser* pChunked = new CParser;
    static CCountingTarget target;

    RestoreState(*pReceiver, *pInitial);
    pReceiver->SetNotifyTarget(&target);
    pOne->ResetReceiver();
    pChunked->ResetReceiver();

    std::vector<Packet> packets;
    for (std::size_t i = 0; i < size; ++i) {
        pOne->PutByte(data[i]);
        if (pOne->m_state == CParser::StateComplete) {
            CheckZeroTail(*pOne, 64); // cheap per packet; the whole tail once below
            DispatchPacket(*pReceiver, *pTransmit, pOne->m_type, pOne->m_data, pOne->m_length);
            packets.push_back(Take(*pOne));
        }
    }
    CheckZeroTail(*pOne);

    std::vector<Packet> chunked;
    const std::size_t chunk = size % 13 + 1;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t end = std::min(size, at + chunk);
        for (std::size_t i = at; i < end;) {
            i += pChunked->PutBytes(data + i, end - i);
            if (pChunked->m_state == CParser::StateComplete)
                chunked.push_back(Take(*pChunked));
        }
    }
    if (chunked != packets || pChunked->m_state != pOne->m_state ||
        pChunked->m_length != pOne->m_length)
        __builtin_trap();

    // The readers the UI uses must cope with whatever the board left behind.
    const ReceiverReadout readout = pReceiver->Readout();
    if (readout.firmwareVersion[31] != 0 || readout.serialNumber[8] != 0)
        __builtin_trap();
    const CompletedSweep sweep = pReceiver->CopyCompletedSweep();
    if (sweep.records.size() != std::size_t{sweep.channelCount} * sweep.recordsPerChannel)
        __builtin_trap();
    std::vector<std::uint8_t> frame;
    pTransmit->Take(frame);
    if (frame.size() > CTransmitBuffer::kFrameCapacity)
        __builtin_trap();
    return 0;
}
