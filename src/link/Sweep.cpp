#include "link/Sweep.h"

#include "link/ChannelTable.h"
#include "link/Protocol.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"
#include "platform/ByteOrder.h"

#include <array>
#include <vector>

namespace wabrin {

Status StartSweep(CReceiverState& receiverState, CTransmitBuffer& buffer) {
    // Read the stored selection before taking the lock: the profile may touch disk.
    std::array<bool, 26> selected{};
    for (std::size_t i = 0; i < ChannelTable.size(); ++i)
        selected[i] = ReadChannelSelection(static_cast<int>(i)) != 0;

    std::vector<std::uint8_t> data;
    receiverState.WithLock([&](ReceiverState& s) {
        s.recordsPerChannel = 200;
        s.channelCount = 0;
        // In table order; list entries past the last selected one keep their values.
        for (std::size_t i = 0; i < ChannelTable.size(); ++i)
            if (selected[i])
                s.frequencyList[s.channelCount++] = s.channelTable[i];
        if (s.channelCount == 0)
            return;
        s.recordsPerChannel = RecordsPerChannelFor(s.channelCount);
        data.resize(3 + 4 * std::size_t{s.channelCount});
        le::PutU16(data.data(), s.recordsPerChannel);
        data[2] = s.channelCount;
        for (int i = 0; i < s.channelCount; ++i)
            le::PutU32(data.data() + 3 + 4 * i, s.frequencyList[i]);
        // The end of a sweep stores a point only for a sweep asked for here; one
        // asked for and not yet ended is replaced by this one.
        s.ownSweep = OwnSweep::Requested;
    });
    if (data.empty())
        return Verdict({}, "No Channels Selected. Go to Scan List Dialog.", 0);
    SendCommand(static_cast<std::uint32_t>(data.size()), data.data(), kCmdSweep, buffer);
    return {};
}

Status StartSweep() {
    return StartSweep(g_receiverState, g_transmit);
}

} // namespace wabrin
