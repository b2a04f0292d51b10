// CSiteSession: the site project the collector has open, without widgets: its floors, the
// floor and survey shown, the plan's scale and the boards that took each survey. It is the
// only writer of the project file: every change is written at once (keys this version does
// not know are kept). It follows the survey session: a new plan or survey is matched to
// the project's floors, and a stored point notes the board that took it.
#pragma once

#include "platform/Result.h"
#include "site/SiteProject.h"
#include "site/SiteScale.h"

#include <QObject>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

class CSurveySession;
struct ProjectDetails;

class CSiteSession : public QObject {
    Q_OBJECT
public:
    explicit CSiteSession(CSurveySession& survey);

    const std::optional<SiteProject>& Project() const { return m_site; }
    const std::string& ProjectPath() const { return m_strSitePath; }
    int FloorIndex() const { return m_nFloor; }   // -1: no floor of the project shown
    int SurveyIndex() const { return m_nSurvey; } // in the floor's surveys; -1: none
    // The floor shown; null when none.
    const SiteFloor* Floor() const;

    // Opens the project and its first floor; false (after the message) when it cannot.
    bool OpenSiteProject(const std::string& strPath);
    // The floor's projection and, once it is shown, a survey of it (-1: "after", else its
    // last). False when the floor is not opened (refused); its plan is opened as the
    // survey session opens one.
    bool OpenFloor(int nFloor, int nSurvey = -1);
    bool OpenFloorSurvey(int nSurvey);
    // A new project at strPath named strName; its first floor is the open projection (and
    // the open survey) when there is one.
    bool NewSiteProject(const std::string& strPath, const std::string& strName);
    bool AddFloor(const std::string& strName, const std::string& strProjection);
    bool AddOpenSurvey(const std::string& strLabel);
    bool RenameFloor(int nFloor, const std::string& strName);
    // The details the report shows, the requirement and the notes of the project and of
    // the floor shown; false (after the message) when the project file cannot be written.
    bool SetProjectDetails(const ProjectDetails& details);
    // A point's note in the open project: the open survey must be a survey of the floor
    // shown. False (after the message) when it is not or the file cannot be written.
    bool SetPointNoteOfOpenSurvey(int nPoint, const std::string& strNote);
    // The note of a point of the open survey, as the project keeps it.
    std::string PointNoteOfOpenSurvey(int nPoint) const;
    // strProjection was made from strPlan (File > Import Plan...): it is opened, and a
    // floor that has this projection (the one shown, or one added later) names the plan.
    void OpenImportedPlan(const std::string& strProjection, const std::string& strPlan);
    // The project's file as the site project open names the open survey ("" when the
    // open survey is not in the floor shown).
    std::string OpenSurveyInProject() const;
    // The open survey is in no survey of the floor shown: the surveyor is asked for its
    // label there (cancel keeps it out of the project).
    void OfferSurveyToFloor();
    // Brings the floor and survey shown in step with the files the survey session has open.
    void SyncSiteWithOpenFiles();
    // The plan's scale: the floor's, else the one set in this session; none until set.
    std::optional<double> MetresPerPixel() const;
    // Keeps the scale: in the floor and its project file, else for the session only.
    bool SetScale(double metresPerPixel);
    // Why strBefore cannot be compared with the open survey (it is a survey of another
    // floor's plan); nothing when it can.
    std::optional<Failure> RefuseAsBefore(const std::string& strBefore) const;

signals:
    // The project, the floor or survey shown, or the scale changed.
    void siteChanged();
    // A status line for the surveyor.
    void statusMessage(const QString& strText);

private:
    bool WriteSite();
    void FloorPlanOpened(bool bShown, int nFloor, int nSurvey, int nShown);
    // The board that stored a point of the open survey (known from its handshake) is kept
    // with the survey in the project, now or when the survey joins it.
    void NoteSurveyBoard();
    void RecordSurveyBoards();
    bool OpenSurveyOutsideFloor() const;
    // The plan a projection was imported from this session, as a floor of the project at
    // strProjectPath names it; "" when it was not imported.
    std::string PlanOfProjection(const std::string& strProjectPath,
                                 const std::string& strProjection) const;
    SiteSurvey* OpenSurveyEntry();

    CSurveySession& m_survey;
    std::optional<SiteProject> m_site;
    std::string m_strSitePath;
    int m_nFloor = -1;
    int m_nSurvey = -1;
    std::optional<double> m_sessionScale;      // Set Scale without a project floor shown
    std::vector<SiteEquipment> m_surveyBoards; // that stored points of the open survey
    // The plans this session's projections were imported from, by projection path.
    std::map<std::string, std::string> m_planOfProjection;
};

} // namespace wabrin
