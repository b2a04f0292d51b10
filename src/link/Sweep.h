// StartSweep: the sweep command built from the stored channel selection.
#pragma once

#include "platform/Result.h"

namespace wabrin {

class CReceiverState;
class CTransmitBuffer;

// Build frequencyList/channelCount/recordsPerChannel from the stored selection, mark
// the sweep as asked for by this collector and send command 13. With no channel
// selected nothing is sent and the Failure says "No Channels Selected. Go to Scan
// List Dialog." for the collector to show.
Status StartSweep(CReceiverState& receiverState, CTransmitBuffer& buffer);
Status StartSweep(); // on g_receiverState and g_transmit

} // namespace wabrin
