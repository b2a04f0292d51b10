// A finished sweep as the survey data needs it, copied out of the live receiver
// state under its lock, so the data-file code knows nothing of threads or ports.
#pragma once

#include "survey/BoardRecord.h"

#include <array>
#include <cstdint>
#include <vector>

namespace wabrin {

struct CompletedSweep {
    std::uint16_t recordsPerChannel = 0;
    std::uint8_t channelCount = 0;
    std::array<std::uint32_t, kChannelSlots> frequencyList{}; // 50 kHz units, one per channel slot
    std::int16_t sweepMaxPower = kPowerFloor;            // 1/16 dBm: the new point's peak power
    // channelCount x recordsPerChannel board records: slot 0 in record order, then slot 1, ...
    std::vector<BoardRecord> records;

    const BoardRecord& Record(int slot, int index) const {
        return records[static_cast<std::size_t>(slot) * recordsPerChannel + index];
    }
};

} // namespace wabrin
