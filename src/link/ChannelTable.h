// The channel table of the 2.4 and 5 GHz channels the board sweeps, the number of
// records per channel for a sweep, and the stored channel selection.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace wabrin {

struct ChannelEntry {
    std::uint16_t channel;   // IEEE 802.11 channel number
    std::uint32_t frequency; // 50 kHz units
};
extern const std::array<ChannelEntry, 26> ChannelTable;

// A frequency of the board (50 kHz units) in MHz.
constexpr double FrequencyMHz(std::uint32_t frequency) {
    return frequency / 20.0;
}

// Records per channel sent in command 13 for 1 to 26 channels (fewer than 1 give
// 1000, more than 26 give 100).
std::uint16_t RecordsPerChannelFor(int channelCount);
// The channel number of the table entry with exactly this frequency, else 0.
std::uint16_t ChannelNumberOf(std::uint32_t frequency);
// The frequency of the table entry with this channel number, else nothing.
std::optional<std::uint32_t> FrequencyOfChannel(int channel);

// Stored selection: section "QelWabrin", entries "ScanList0".."ScanList25", default 0.
int ReadChannelSelection(int index);
void WriteChannelSelection(int index, int value);

} // namespace wabrin
