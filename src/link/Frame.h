// The frame format of the serial link, both directions:
// 0x11 0x12, type, payload with every 0x11 followed by 0x14, check byte, 0x11 0x13.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wabrin {

constexpr std::uint8_t kFrameMark = 0x11;
constexpr std::uint8_t kFrameStart = 0x12;
constexpr std::uint8_t kFrameEnd = 0x13;
constexpr std::uint8_t kFrameStuff = 0x14;

// The collector's frame: type unstuffed, data stuffed, check byte 0x00.
std::vector<std::uint8_t> BuildFrame(std::uint8_t type, const std::uint8_t* data, std::size_t n);

// The board's frame (used by the simulated board and tests): a type of 0x11 sent as
// 11 14, data stuffed, then a check byte making the XOR of type, data and check 0.
std::vector<std::uint8_t> BuildBoardFrame(std::uint8_t type, const std::uint8_t* data,
                                          std::size_t n);

} // namespace wabrin
