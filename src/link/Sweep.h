// StartSweep: the sweep command built from the stored channel selection.
#pragma once

namespace wabrin {

class CReceiverState;
class CTransmitBuffer;

// Build frequencyList/channelCount/recordsPerChannel from the stored selection, mark
// the sweep as asked for by this collector and send command 13, or show "No Channels
// Selected. Go to Scan List Dialog.".
void StartSweep(CReceiverState& receiverState, CTransmitBuffer& buffer);
void StartSweep(); // on g_receiverState and g_transmit

} // namespace wabrin
