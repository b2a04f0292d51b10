// The message dispatcher: checks a complete packet and acts on it (board messages
// 1, 2, 8, 11, 12, 13), updating the receiver state and answering the handshake.
#pragma once

#include <cstdint>

namespace wabrin {

class CReceiverState;
class CTransmitBuffer;

void DispatchPacket(CReceiverState& receiverState, CTransmitBuffer& buffer, std::uint8_t type,
                    const std::uint8_t* payload, std::uint32_t length);
void DispatchPacket(std::uint8_t type, const std::uint8_t* payload, std::uint32_t length);

} // namespace wabrin
