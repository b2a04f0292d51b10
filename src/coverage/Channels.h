// Which stored channels a metric pools: one channel, a band, or all. Channels are told
// apart by the frequency the scan records keep (50 kHz units); the caller that knows
// channel numbers (the board's channel table) gives the frequency of one channel.
#pragma once

#include <cstdint>

namespace wabrin {

class ChannelSelection {
public:
    enum class Kind {
        All,     // every swept channel
        Band24,  // channels 1-14 (2412-2484 MHz)
        Band5,   // channels 36 and up (5150-5950 MHz)
        Channel, // the channel of one frequency
    };

    static ChannelSelection All() { return ChannelSelection(Kind::All, 0); }
    static ChannelSelection Band24() { return ChannelSelection(Kind::Band24, 0); }
    static ChannelSelection Band5() { return ChannelSelection(Kind::Band5, 0); }
    static ChannelSelection Channel(std::uint32_t frequency) {
        return ChannelSelection(Kind::Channel, frequency);
    }

    // Frequency 0 (a filler record) is never selected.
    bool Selects(std::uint32_t frequency) const;
    Kind GetKind() const { return m_kind; }
    std::uint32_t Frequency() const { return m_nFrequency; }

private:
    ChannelSelection(Kind kind, std::uint32_t frequency) : m_kind(kind), m_nFrequency(frequency) {}

    Kind m_kind;
    std::uint32_t m_nFrequency;
};

} // namespace wabrin
