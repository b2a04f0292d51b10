// The numbers of the board's protocol: message types (board to collector) and command
// types (collector to board), named once for the link, the collector and the simulator.
#pragma once

#include <cstdint>

namespace wabrin {

// Messages from the board.
constexpr std::uint8_t kMsgFirmware = 1;   // firmware version text
constexpr std::uint8_t kMsgSerial = 2;     // serial number text
constexpr std::uint8_t kMsgStatus = 8;     // status: answered with command 3
constexpr std::uint8_t kMsgRecord = 11;    // one board record of the sweep
constexpr std::uint8_t kMsgFrequency = 12; // the channel being swept; 0 ends the sweep
constexpr std::uint8_t kMsgSweepStart = 13; // a sweep starts

// Commands to the board.
constexpr std::uint8_t kCmdHello = 1;       // start of the handshake: firmware version, please
constexpr std::uint8_t kCmdSerial = 2;      // serial number, please
constexpr std::uint8_t kCmdStatusReply = 3; // the answer to a status message
constexpr std::uint8_t kStatusReplyByte = 0x03; // its one data byte
constexpr std::uint8_t kCmdStatus = 8;      // status, please (also the idle poll)
constexpr std::uint8_t kCmdSweep = 13;      // sweep these channels

} // namespace wabrin
