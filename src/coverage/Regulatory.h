// Which of the board's channels a country lets an access point use: the regulatory
// domains channel advice keeps to, and the 5 GHz channels that need radar detection.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wabrin {

struct RegulatoryDomain {
    const char* code;        // "US", "CA", "EU", "UK", "JP"
    int last24;              // the highest 2.4 GHz channel for OFDM: 11 or 13
    bool bUpper5;            // channels 149-161 (5725-5850 MHz)
    const char* description; // "2.4 GHz 1-11; 5 GHz 36-64, 149-161"
};

// The domains known, in the order a menu lists them.
const std::vector<RegulatoryDomain>& RegulatoryDomains();
// A country code, any case: a domain's own code, "GB" for the UK, or a country of the
// EU, the EEA or Switzerland (which follow the EU's harmonised rules) for "EU".
std::optional<RegulatoryDomain> FindDomain(const std::string& country);
// The domain of a locale name such as "en_CA.UTF-8" (its territory); nothing when the
// name gives no known country.
std::optional<RegulatoryDomain> DomainOfLocale(const std::string& locale);
// The domain of the system's locale (LC_ALL, else LC_MESSAGES, else LANG); "US" when
// none of them names a known country.
RegulatoryDomain SystemDomain();

// The board's channels (1-14; 36-64 and 149-161 every 4) that the domain allows for
// OFDM access points; channel 14 (Japan, 802.11b only) never.
bool Allows(const RegulatoryDomain& domain, int channel);
std::vector<int> AllowedChannels(const RegulatoryDomain& domain);
// 5250-5350 and 5470-5725 MHz (channels 52-144): an access point there must listen for
// radar before it transmits and leave the channel when it hears one.
constexpr bool IsDfsChannel(int channel) {
    return channel >= 52 && channel <= 144;
}

} // namespace wabrin
