/*
 * Keeps one process-wide settings store behind Profile(), which starts as an in-memory map;
 * SetProfile installs another store, and null puts the memory store back. The memory store joins
 * section and entry with a slash to make each key, keeps integers as decimal text, and locks its
 * mutex on every access.
 */
#include "platform/Profile.h"

#include <charconv>

namespace wabrin {
namespace {
CMemoryProfile g_memoryProfile;
CProfile* g_pProfile = &g_memoryProfile;
} // namespace

CProfile& Profile() {
    return *g_pProfile;
}

// Only the pointer is kept, so the installed store has to outlive its installation.
void SetProfile(CProfile* pProfile) {
    g_pProfile = pProfile ? pProfile : &g_memoryProfile;
}

int CMemoryProfile::GetProfileInt(const std::string& section, const std::string& entry,
                                  int nDefault) {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(section + "/" + entry);
    if (it == m_values.end())
        return nDefault;
    int value = nDefault;
    const std::string& text = it->second;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text that does not parse as a whole int gives nDefault: "12" gives 12, while "12x", "" and a
    // value that overflows int give the default.
    return ec == std::errc() && ptr == text.data() + text.size() ? value : nDefault;
}

bool CMemoryProfile::WriteProfileInt(const std::string& section, const std::string& entry,
                                     int nValue) {
    std::lock_guard lock(m_mutex);
    // The writers always return true, and writing a key again replaces its earlier value.
    m_values[section + "/" + entry] = std::to_string(nValue);
    return true;
}

std::string CMemoryProfile::GetProfileString(const std::string& section, const std::string& entry,
                                             const std::string& strDefault) {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(section + "/" + entry);
    return it == m_values.end() ? strDefault : it->second;
}

bool CMemoryProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                        const std::string& strValue) {
    std::lock_guard lock(m_mutex);
    m_values[section + "/" + entry] = strValue;
    return true;
}

} // namespace wabrin
