#include "coverage/Channels.h"

namespace wabrin {
namespace {
// Band edges in 50 kHz units: 2.4 GHz channels 1-14 lie in 2400-2500 MHz, channels 36
// and up in 5150-5950 MHz.
constexpr std::uint32_t kBand24Low = 2400 * 20;
constexpr std::uint32_t kBand24High = 2500 * 20;
constexpr std::uint32_t kBand5Low = 5150 * 20;
constexpr std::uint32_t kBand5High = 5950 * 20;
} // namespace

bool ChannelSelection::Selects(std::uint32_t frequency) const {
    if (frequency == 0)
        return false;
    switch (m_kind) {
    case Kind::All:
        return true;
    case Kind::Band24:
        return kBand24Low <= frequency && frequency < kBand24High;
    case Kind::Band5:
        return kBand5Low <= frequency && frequency < kBand5High;
    case Kind::Channel:
        return frequency == m_nFrequency;
    }
    return false;
}

} // namespace wabrin
