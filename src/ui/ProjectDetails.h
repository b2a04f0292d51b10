// File > Project Details...: who and what a site project's report is for (client, site
// address, company, surveyor, logo), the coverage requirement, and the notes on the
// project and on the floor shown. The dialog edits a copy; the site session keeps it.
#pragma once

#include "site/ProjectDetails.h"

#include <QDialog>
#include <optional>
#include <string>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;

namespace wabrin {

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
