#include "coverage/Regulatory.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace wabrin {
namespace {

// The board's channel numbers, as its channel table lists them.
constexpr int kBoardChannels[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13,
                                  14, 36, 40, 44, 48, 52, 56, 60, 64, 149, 153, 157, 161};

// Countries that apply the EU's harmonised 2.4 and 5 GHz RLAN rules (ETSI EN 300 328 and
// EN 301 893): the EU, the EEA and Switzerland.
constexpr const char* kEuCountries[] = {
    "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV",
    "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO", "CH"};

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

const std::vector<RegulatoryDomain>& RegulatoryDomains() {
    // 2.4 GHz: channels 1-11 in North America, 1-13 in Europe and Japan. 5 GHz: 36-48 and
    // 52-64 (DFS) everywhere here; 149-161 in North America and, indoors since 2017, the
    // UK; not for RLANs in the EU (short-range devices only) nor in Japan.
    static const std::vector<RegulatoryDomain> domains = {
        {"US", 11, true, "2.4 GHz 1-11; 5 GHz 36-64, 149-161"},
        {"CA", 11, true, "2.4 GHz 1-11; 5 GHz 36-64, 149-161"},
        {"EU", 13, false, "2.4 GHz 1-13; 5 GHz 36-64"},
        {"UK", 13, true, "2.4 GHz 1-13; 5 GHz 36-64, 149-161"},
        {"JP", 13, false, "2.4 GHz 1-13; 5 GHz 36-64"},
    };
    return domains;
}

std::optional<RegulatoryDomain> FindDomain(const std::string& country) {
    std::string code = Upper(country);
    if (code == "GB")
        code = "UK";
    if (std::find(std::begin(kEuCountries), std::end(kEuCountries), code) != std::end(kEuCountries))
        code = "EU";
    for (const RegulatoryDomain& d : RegulatoryDomains())
        if (code == d.code)
            return d;
    return std::nullopt;
}

std::optional<RegulatoryDomain> DomainOfLocale(const std::string& locale) {
    // language[_TERRITORY][.codeset][@modifier]
    const std::size_t underscore = locale.find('_');
    if (underscore == std::string::npos)
        return std::nullopt;
    const std::string territory = locale.substr(underscore + 1, 2);
    if (territory.size() != 2)
        return std::nullopt;
    return FindDomain(territory);
}

RegulatoryDomain SystemDomain() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return DomainOfLocale(value).value_or(RegulatoryDomains().front());
    }
    return RegulatoryDomains().front();
}

bool Allows(const RegulatoryDomain& domain, int channel) {
    if (channel >= 1 && channel <= 14)
        return channel <= domain.last24;
    if (channel >= 36 && channel <= 64)
        return channel % 4 == 0;
    if (channel >= 149 && channel <= 161)
        return domain.bUpper5 && channel % 4 == 1;
    return false;
}

std::vector<int> AllowedChannels(const RegulatoryDomain& domain) {
    std::vector<int> channels;
    for (const int c : kBoardChannels)
        if (Allows(domain, c))
            channels.push_back(c);
    return channels;
}

} // namespace wabrin
