// Feeds outside bytes through the frame receiver into the dispatcher, as the
// communication thread does. A second receiver takes the same bytes in chunks and
// must find exactly the same packets; every packet must keep the zero tail.
#include "link/Dispatch.h"
#include "link/Parser.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"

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
        if (wParam > kNotifyConnectionLost)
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
void RestoreState(CReceiverState& receiverState, const ReceiverState& initial) {
    receiverState.WithLock([&](ReceiverState& s) {
        static_cast<ReceiverReadout&>(s) = initial;
        s.ownSweep = initial.ownSweep;
        s.received.reset();
    });
}

// Up to limit bytes past the payload (the whole tail by default) must be zero.
void CheckZeroTail(const CParser& parser, std::uint32_t limit = CParser::kBufferSize) {
    const std::uint32_t end = std::min(CParser::kBufferSize, parser.m_length + limit);
    for (std::uint32_t i = parser.m_length; i < end; ++i)
        if (parser.m_data[i] != 0)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ReceiverState* pInitial = new ReceiverState;
    static CReceiverState* pReceiver = new CReceiverState;
    static CTransmitBuffer* pTransmit = new CTransmitBuffer;
    static CParser* pOne = new CParser;
    static CParser* pChunked = new CParser;
    static CCountingTarget target;

    RestoreState(*pReceiver, *pInitial);
    pReceiver->SetNotifyTarget(&target);
    pOne->ResetReceiver();
    pChunked->ResetReceiver();

    std::vector<Packet> packets;
    pOne->FeedByteByByte(data, size,
                         [&](std::uint8_t type, const std::uint8_t* payload, std::uint32_t length) {
                             CheckZeroTail(*pOne, 64); // cheap per packet; the whole tail below
                             DispatchPacket(*pReceiver, *pTransmit, type, payload, length);
                             packets.push_back(Packet{type, {payload, payload + length}});
                         });
    CheckZeroTail(*pOne);

    std::vector<Packet> chunked;
    const std::size_t chunk = size % 13 + 1;
    for (std::size_t at = 0; at < size; at += chunk)
        pChunked->Feed(data + at, std::min(chunk, size - at),
                       [&](std::uint8_t type, const std::uint8_t* payload, std::uint32_t length) {
                           chunked.push_back(Packet{type, {payload, payload + length}});
                       });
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
    if (pReceiver->TakeCompletedSweep()) // no sweep was asked for: none is ever stored
        __builtin_trap();
    std::vector<std::uint8_t> frame;
    pTransmit->Take(frame);
    if (frame.size() > CTransmitBuffer::kFrameCapacity)
        __builtin_trap();
    return 0;
}
