// Stored settings with the profile semantics of the collector: integers (and the
// port name) under a section and an entry, a default when the entry is missing.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace wabrin {

class CProfile {
public:
    virtual ~CProfile() = default;
    virtual int GetProfileInt(const std::string& section, const std::string& entry,
                              int nDefault) = 0;
    virtual bool WriteProfileInt(const std::string& section, const std::string& entry,
                                 int nValue) = 0;
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& strDefault) = 0;
    virtual bool WriteProfileString(const std::string& section, const std::string& entry,
                                    const std::string& strValue) = 0;
};

// The profile in use; until SetProfile is called, an in-memory profile.
CProfile& Profile();
// Install a profile (not owned); nullptr restores the in-memory default.
void SetProfile(CProfile* pProfile);

// Kept in memory only: for tests, the fuzzers and the command-line tool.
class CMemoryProfile : public CProfile {
public:
    int GetProfileInt(const std::string& section, const std::string& entry, int nDefault) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int nValue) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& strDefault) override;
    bool WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& strValue) override;

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_values; // "section/entry" -> value
};

class CProfileScope {
public:
    explicit CProfileScope(CProfile& profile) { SetProfile(&profile); }
    ~CProfileScope() { SetProfile(nullptr); }
    CProfileScope(const CProfileScope&) = delete;
    CProfileScope& operator=(const CProfileScope&) = delete;
};

} // namespace wabrin
