// The profile kept with QSettings: organisation "Local AppWizard-Generated
// Applications", application "Wabrin" (the user's configuration folder on Linux).
#pragma once

#include "platform/Profile.h"

#include <QSettings>
#include <QString>
#include <memory>
#include <mutex>

namespace wabrin {

class CSettingsProfile : public CProfile {
public:
    CSettingsProfile();                                // the user's profile
    explicit CSettingsProfile(const QString& iniPath); // a file of its own, for tests

    int GetProfileInt(const std::string& section, const std::string& entry, int nDefault) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int nValue) override;
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& strDefault) override;
    bool WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& strValue) override;

private:
    std::mutex m_mutex;
    std::unique_ptr<QSettings> m_pSettings;
};

} // namespace wabrin
