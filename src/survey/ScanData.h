// One survey point in memory: where it was recorded, its strongest power, where its
// point record lies in the survey data file, and whether it was deleted.
#pragma once

#include <cstdint>

namespace wabrin {

struct _scandata {
    std::int32_t x = 0;        // plan pixels (the file keeps 16 bits)
    std::int32_t y = 0;
    std::int16_t maxPower = 0; // 1/16 dBm
    std::uint32_t offset = 0;  // file offset of the point record
    std::uint8_t deleted = 0;  // 1 for a deleted point
};

} // namespace wabrin
