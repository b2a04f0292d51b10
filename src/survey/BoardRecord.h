// The board's 33-byte reading record, as the board sends it (message 11) and as a scan
// record of the survey file keeps it: the one place that knows its fields.
//   bytes 0-1   record index (little-endian)
//   13+4i       range power i (i = 0..4), 1/16 dBm, 0 = no value
//   31          total power, 1/16 dBm
#pragma once

#include "platform/ByteOrder.h"

#include <array>
#include <cstdint>

namespace wabrin {

constexpr int kBoardRecordSize = 33;
using BoardRecord = std::array<std::uint8_t, kBoardRecordSize>;

constexpr int kRecordIndexOffset = 0;
constexpr int kTotalPowerOffset = 31;
constexpr int kRangePowerCount = 5;
constexpr int RangePowerOffset(int i) {
    return 13 + 4 * i;
} // i 0..4

// The sweep table the board fills: 32 channel slots of up to 1000 records each.
constexpr int kChannelSlots = 32;
constexpr int kRecordsPerSlot = 1000;

// -125 dBm in 1/16 dBm: where every maximum starts, and the total power of a filler
// record. A reading at or below it is no signal.
constexpr std::int16_t kPowerFloor = -2000;

// A power of the board (1/16 dBm) in dBm; and in whole dBm truncated toward zero, as the
// readouts and the markers' colours take it (-1/16 dBm is 0).
constexpr double PowerDbm(int sixteenths) {
    return sixteenths / 16.0;
}
constexpr int WholeDbm(int sixteenths) {
    return sixteenths / 16;
}

inline std::uint16_t RecordIndex(const std::uint8_t* record) {
    return le::U16(record + kRecordIndexOffset);
}
inline std::int16_t TotalPower(const std::uint8_t* record) {
    return le::I16(record + kTotalPowerOffset);
}
inline std::int16_t RangePower(const std::uint8_t* record, int i) {
    return le::I16(record + RangePowerOffset(i));
}
inline void SetRecordIndex(std::uint8_t* record, std::uint16_t index) {
    le::PutU16(record + kRecordIndexOffset, index);
}
inline void SetTotalPower(std::uint8_t* record, std::int16_t power) {
    le::PutI16(record + kTotalPowerOffset, power);
}
inline void SetRangePower(std::uint8_t* record, int i, std::int16_t power) {
    le::PutI16(record + RangePowerOffset(i), power);
}

inline std::uint16_t RecordIndex(const BoardRecord& r) {
    return RecordIndex(r.data());
}
inline std::int16_t TotalPower(const BoardRecord& r) {
    return TotalPower(r.data());
}
inline std::int16_t RangePower(const BoardRecord& r, int i) {
    return RangePower(r.data(), i);
}

} // namespace wabrin
