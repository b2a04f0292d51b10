// File > Project Details...: who and what a site project's report is for (client, site
// address, company, surveyor, logo), the coverage requirement, and the notes on the
// project and on the floor shown. The dialog edits a copy; the site view keeps it.
#pragma once

#include "site/SiteProject.h"

#include <QDialog>
#include <optional>
#include <string>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;

namespace wabrin {

// What the dialog shows and gives back.
struct ProjectDetails {
    std::string name;
    std::string client;
    std::string siteAddress;
    std::string company;
    std::string surveyor;
    std::string logo; // as the project writes it: relative to the project's folder
    std::optional<SiteRequirement> requirement;
    std::string notes;
    std::optional<std::string> floorNotes; // none: no floor shown
};

ProjectDetails DetailsOf(const SiteProject& project, int nFloor);
// Puts the details into the project (the floor's notes into floor nFloor).
void ApplyDetails(SiteProject& project, int nFloor, const ProjectDetails& details);

class CProjectDetailsDialog : public QDialog {
    Q_OBJECT
public:
    // strProjectPath: where the project lies, for the logo's path.
    CProjectDetailsDialog(const ProjectDetails& details, std::string strProjectPath,
                          const std::string& strFloorName, QWidget* pParent = nullptr);
    ProjectDetails Details() const;

    // The fields, for tests.
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pClient = nullptr;
    QPlainTextEdit* m_pAddress = nullptr;
    QLineEdit* m_pCompany = nullptr;
    QLineEdit* m_pSurveyor = nullptr;
    QLineEdit* m_pLogo = nullptr;
    QCheckBox* m_pRequirement = nullptr;
    QDoubleSpinBox* m_pLevel = nullptr;
    QDoubleSpinBox* m_pShare = nullptr;
    QPlainTextEdit* m_pNotes = nullptr;
    QPlainTextEdit* m_pFloorNotes = nullptr; // null without a floor shown

private:
    void OnBrowseLogo();

    std::string m_strProjectPath;
};

} // namespace wabrin
