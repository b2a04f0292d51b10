/*
 * Edits a site project's report details in a form filled from the ProjectDetails given: text
 * fields for names and address, a logo path with a Browse button, a coverage requirement that can
 * be switched off, and the project and floor notes. Nothing is saved here. Details reads the form
 * back into a fresh ProjectDetails, trimming every text, for the caller to keep.
 */
#include "ui/ProjectDetails.h"

#include "platform/Prompts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

namespace wabrin {
namespace {

// Leading and trailing white space is dropped, so a field of only spaces reads back as empty.
std::string Text(const QLineEdit* pEdit) {
    return pEdit->text().trimmed().toStdString();
}

std::string Text(const QPlainTextEdit* pEdit) {
    return pEdit->toPlainText().trimmed().toStdString();
}

// Tab moves the focus on instead of entering a tab character; the height fits nLines lines of the
// current font plus 12 pixels for the frame.
QPlainTextEdit* TextBox(const std::string& text, int nLines, QWidget* pParent) {
    auto* pEdit = new QPlainTextEdit(QString::fromStdString(text), pParent);
    pEdit->setTabChangesFocus(true);
    pEdit->setFixedHeight(pEdit->fontMetrics().lineSpacing() * nLines + 12);
    return pEdit;
}

} // namespace

CProjectDetailsDialog::CProjectDetailsDialog(const ProjectDetails& details,
                                             std::string strProjectPath,
                                             const std::string& strFloorName, QWidget* pParent)
    : QDialog(pParent), m_strProjectPath(std::move(strProjectPath)) {
    setWindowTitle(QStringLiteral("Project Details"));
    auto* pForm = new QFormLayout(this);
    const auto line = [this](const std::string& text) {
        return new QLineEdit(QString::fromStdString(text), this);
    };
    m_pName = line(details.name);
    m_pClient = line(details.client);
    m_pAddress = TextBox(details.siteAddress, 3, this);
    m_pCompany = line(details.company);
    m_pSurveyor = line(details.surveyor);
    m_pLogo = line(details.logo);
    m_pLogo->setPlaceholderText(
        QStringLiteral("a picture for the report's cover (PNG, JPEG, BMP)"));
    pForm->addRow(QStringLiteral("&Site name:"), m_pName);
    pForm->addRow(QStringLiteral("&Client:"), m_pClient);
    pForm->addRow(QStringLiteral("Site &address:"), m_pAddress);
    pForm->addRow(QStringLiteral("Surveying c&ompany:"), m_pCompany);
    pForm->addRow(QStringLiteral("S&urveyor:"), m_pSurveyor);
    auto* pLogoRow = new QHBoxLayout;
    pLogoRow->addWidget(m_pLogo, 1);
    auto* pBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    connect(pBrowse, &QPushButton::clicked, this, &CProjectDetailsDialog::OnBrowseLogo);
    pLogoRow->addWidget(pBrowse);
    pForm->addRow(QStringLiteral("&Logo:"), pLogoRow);

    m_pRequirement = new QCheckBox(QStringLiteral("&Coverage requirement:"), this);
    m_pLevel = new QDoubleSpinBox(this);
    m_pLevel->setRange(kLowestRequirementDbm, kHighestRequirementDbm);
    m_pLevel->setDecimals(1);
    m_pLevel->setSuffix(QStringLiteral(" dBm"));
    m_pShare = new QDoubleSpinBox(this);
    m_pShare->setRange(0.1, 100);
    m_pShare->setDecimals(1);
    m_pShare->setSuffix(QStringLiteral(" % of the mapped area"));
    // Without a stored requirement the spin boxes show SiteRequirement's defaults, unticked and
    // disabled; a stored value outside the ranges set above is clamped by the spin box.
    const SiteRequirement requirement = details.requirement.value_or(SiteRequirement{});
    m_pRequirement->setChecked(details.requirement.has_value());
    m_pLevel->setValue(requirement.levelDbm);
    m_pShare->setValue(requirement.sharePercent);
    const auto enable = [this](bool bOn) {
        m_pLevel->setEnabled(bOn);
        m_pShare->setEnabled(bOn);
    };
    enable(details.requirement.has_value());
    // The boxes follow the tick from here on; their values are kept while switched off, but
    // Details ignores them then.
    connect(m_pRequirement, &QCheckBox::toggled, this, enable);
    auto* pRequirementRow = new QHBoxLayout;
    pRequirementRow->addWidget(m_pLevel);
    pRequirementRow->addWidget(m_pShare, 1);
    pForm->addRow(m_pRequirement, pRequirementRow);

    m_pNotes = TextBox(details.notes, 4, this);
    pForm->addRow(QStringLiteral("Project &notes:"), m_pNotes);
    // The floor row appears only when the project holds notes for the floor shown, even empty
    // ones, so Details writes floor notes back only where some were read.
    if (details.floorNotes) {
        m_pFloorNotes = TextBox(*details.floorNotes, 4, this);
        pForm->addRow(
            QStringLiteral("Notes on floor '%1':").arg(QString::fromStdString(strFloorName)),
            m_pFloorNotes);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pForm->addRow(pButtons);
    resize(560, sizeHint().height());
}

ProjectDetails CProjectDetailsDialog::Details() const {
    ProjectDetails details;
    details.name = Text(m_pName);
    details.client = Text(m_pClient);
    details.siteAddress = Text(m_pAddress);
    details.company = Text(m_pCompany);
    details.surveyor = Text(m_pSurveyor);
    details.logo = Text(m_pLogo);
    // Unticked, the requirement stays unset whatever the spin boxes hold.
    if (m_pRequirement->isChecked())
        details.requirement = SiteRequirement{m_pLevel->value(), m_pShare->value()};
    details.notes = Text(m_pNotes);
    if (m_pFloorNotes)
        details.floorNotes = Text(m_pFloorNotes);
    return details;
}

void CProjectDetailsDialog::OnBrowseLogo() {
    FileDialogRequest request;
    request.strTitle = "Project Details: Choose the Logo";
    request.strFilter =
        "Pictures (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|All Files (*.*)|*.*||";
    // The Open dialog starts in the project's folder, and the chosen file is stored as
    // RelativeSitePath gives it against the project path.
    request.strInitialDir = std::filesystem::path(m_strProjectPath).parent_path().string();
    request.nFlags = kOfnFileMustExist;
    // Cancelling the dialog leaves the logo field as it was.
    if (const std::optional<std::string> path = Prompts().FileDialog(request))
        m_pLogo->setText(QString::fromStdString(RelativeSitePath(m_strProjectPath, *path)));
}

} // namespace wabrin
