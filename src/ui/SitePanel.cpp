/*
 * Fills two combo boxes, the floors of a site project and the surveys of one floor, and turns a
 * pick in either into the floorChosen or surveyChosen signal carrying the picked index. ShowSite
 * rebuilds both lists with m_bFilling set, and the two handlers forward nothing while it is set.
 */
#include "ui/SitePanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>

namespace wabrin {

// Only the file name part of the path is shown; e.g. label "North" with path "/data/n1.dat" gives
// "North (n1.dat)", and an empty label gives just "n1.dat".
QString SurveyTitle(const SiteSurvey& survey) {
    const QString file =
        QString::fromStdString(std::filesystem::path(survey.path).filename().string());
    return survey.label.empty()
               ? file
               : QStringLiteral("%1 (%2)").arg(QString::fromStdString(survey.label), file);
}

CSitePanel::CSitePanel(QWidget* pParent) : QWidget(pParent) {
    m_pName = new QLabel(this);
    m_pName->setWordWrap(true);
    m_pFloors = new QComboBox(this);
    m_pFloors->setToolTip(QStringLiteral("The floor to show: its plan and its survey open"));
    m_pSurveys = new QComboBox(this);
    m_pSurveys->setToolTip(QStringLiteral("The survey of the floor to open"));
    auto* pForm = new QFormLayout;
    pForm->addRow(QStringLiteral("Floor"), m_pFloors);
    pForm->addRow(QStringLiteral("Survey"), m_pSurveys);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pName);
    pLayout->addLayout(pForm);
    pLayout->addStretch(1);
    // The signals carry combo indices, which match the project's floor order and the floor's
    // survey order because ShowSite adds the items in those orders.
    connect(m_pFloors, &QComboBox::activated, this, [this](int n) {
        if (!m_bFilling)
            emit floorChosen(n);
    });
    connect(m_pSurveys, &QComboBox::activated, this, [this](int n) {
        if (!m_bFilling)
            emit surveyChosen(n);
    });
}

void CSitePanel::ShowSite(const SiteProject& project, int nFloor, int nSurvey) {
    m_bFilling = true;
    m_pName->setText(QString::fromStdString(project.name));
    m_pFloors->clear();
    for (const SiteFloor& floor : project.floors)
        m_pFloors->addItem(QString::fromStdString(floor.name));
    m_pFloors->setCurrentIndex(nFloor);
    m_pSurveys->clear();
    // Surveys are listed only for a floor index inside the project's range; -1 or an index past
    // the last floor leaves the survey box empty.
    if (nFloor >= 0 && nFloor < static_cast<int>(project.floors.size()))
        for (const SiteSurvey& survey : project.floors[static_cast<std::size_t>(nFloor)].surveys)
            m_pSurveys->addItem(SurveyTitle(survey));
    m_pSurveys->setCurrentIndex(nSurvey);
    // An empty survey box is disabled, so no survey pick can be made while nothing is listed.
    m_pSurveys->setEnabled(m_pSurveys->count() > 0);
    m_bFilling = false;
}

} // namespace wabrin
