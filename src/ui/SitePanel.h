// The floor switcher: a small panel beside the site view with the site project's floors
// and the surveys of the floor shown; choosing one opens it.
#pragma once

#include "site/SiteProject.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace wabrin {

class CSitePanel : public QWidget {
    Q_OBJECT
public:
    explicit CSitePanel(QWidget* pParent = nullptr);

    // Lists the project's floors and the surveys of floor nFloor (-1: none shown), with
    // nSurvey chosen (-1: none); nothing is emitted.
    void ShowSite(const SiteProject& project, int nFloor, int nSurvey);

    QComboBox* m_pFloors = nullptr;
    QComboBox* m_pSurveys = nullptr;

signals:
    void floorChosen(int nFloor);
    void surveyChosen(int nSurvey);

private:
    QLabel* m_pName = nullptr;
    bool m_bFilling = false;
};

// A survey as the switcher lists it: its label, else its file name.
QString SurveyTitle(const SiteSurvey& survey);

} // namespace wabrin
