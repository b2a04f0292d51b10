/*
 * Each profile call locks the mutex and maps section and entry to the QSettings key
 * "section/entry", which QSettings treats as a group and a key. Writes sync at once and report
 * success only when QSettings shows no error afterwards.
 */
#include "platform/SettingsProfile.h"

namespace wabrin {
namespace {
QString Key(const std::string& section, const std::string& entry) {
    return QString::fromStdString(section) + "/" + QString::fromStdString(entry);
}
} // namespace

// The organisation and application names pick the native settings store that QSettings uses for
// them.
CSettingsProfile::CSettingsProfile()
    : m_pSettings(std::make_unique<QSettings>(
          QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Wabrin"))) {}

CSettingsProfile::CSettingsProfile(const QString& iniPath)
    : m_pSettings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

int CSettingsProfile::GetProfileInt(const std::string& section, const std::string& entry,
                                    int nDefault) {
    std::lock_guard lock(m_mutex);
    bool ok = false;
    // toInt fails for a missing entry or for text that is not a number, such as "abc", and either
    // case gives nDefault.
    int value = m_pSettings->value(Key(section, entry)).toInt(&ok);
    return ok ? value : nDefault;
}

bool CSettingsProfile::WriteProfileInt(const std::string& section, const std::string& entry,
                                       int nValue) {
    std::lock_guard lock(m_mutex);
    m_pSettings->setValue(Key(section, entry), nValue);
    m_pSettings->sync();
    return m_pSettings->status() == QSettings::NoError;
}

std::string CSettingsProfile::GetProfileString(const std::string& section, const std::string& entry,
                                               const std::string& strDefault) {
    std::lock_guard lock(m_mutex);
    QVariant value = m_pSettings->value(Key(section, entry));
    // Only a missing entry gives the default; a stored empty string comes back empty.
    return value.isValid() ? value.toString().toStdString() : strDefault;
}

bool CSettingsProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                          const std::string& strValue) {
    std::lock_guard lock(m_mutex);
    m_pSettings->setValue(Key(section, entry), QString::fromStdString(strValue));
    m_pSettings->sync();
    return m_pSettings->status() == QSettings::NoError;
}

} // namespace wabrin
