/*
 * Keeps the open site project (its floors, their plans and surveys) in step with what the survey
 * session has open, and writes the project file after each edit. Opening a floor asks before
 * leaving an unrecorded survey and before any write outside the project's folder. It then opens
 * the plan asynchronously and finishes in FloorPlanOpened. The survey session's signals re-match
 * m_nFloor and m_nSurvey against the open files, reset the boards noted for a survey, and record
 * each board on the open survey's entry. Several edits restore their previous value when the
 * project file cannot be written.
 */
#include "session/SiteSession.h"

#include "link/ReceiverState.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "session/SurveySession.h"
#include "site/ProjectDetails.h"
#include "survey/SiteData.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace wabrin {
namespace {

// Whether the folder that holds path, where its work files go, lies outside folder (links
// followed, as the system follows them when it writes).
bool FolderOutside(const std::string& path, const std::filesystem::path& folder) {
    // Each path gets its own error code, and any failure to resolve either one counts as outside,
    // so the surveyor is asked.
    std::error_code ec1, ec2;
    const auto inner =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec1).parent_path(), ec1);
    const auto outer = std::filesystem::weakly_canonical(folder, ec2);
    if (ec1 || ec2)
        return true;
    // Compares component by component: inner is inside only when it starts with every component of
    // outer. For outer /site, inner /site/plans is inside, while /sites differs at the second
    // component and / runs out first.
    auto o = outer.begin();
    for (auto i = inner.begin(); o != outer.end(); ++i, ++o)
        if (i == inner.end() || *i != *o)
            return true;
    return false;
}

// Whether writing at strPath, something the project at strProject names, may go ahead:
// inside the project's folder it may; outside only when the surveyor says Yes to strWhat,
// where the folder is, and strQuestion.
bool AgreedToWriteOutside(const std::string& strProject, const std::string& strPath,
                          const std::string& strWhat, const std::string& strQuestion) {
    // The project's folder is the one holding the project file, made absolute against the current
    // directory.
    const std::filesystem::path folder = std::filesystem::absolute(strProject).parent_path();
    if (!FolderOutside(strPath, folder))
        return true;
    // strWhat ends inside an opened quote, which this message closes before naming the folder;
    // only an explicit Yes allows the write.
    return Prompts().MessageBox(strWhat + "', outside the site project's folder '" +
                                    folder.string() + "'. " + strQuestion,
                                MsgButtons::YesNo) == MsgResult::Yes;
}

// The last path component, e.g. a/b/survey.csv gives survey.csv.
std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

// A new plan drops the session-only scale before re-matching. A new survey also forgets the boards
// noted for the previous one. Every stored point notes the board in use.
CSiteSession::CSiteSession(CSurveySession& survey) : m_survey(survey) {
    connect(&m_survey, &CSurveySession::planShown, this, [this] {
        m_sessionScale.reset(); // a scale set for the session was the previous plan's
        SyncSiteWithOpenFiles();
    });
    connect(&m_survey, &CSurveySession::surveyChanged, this, [this] {
        m_surveyBoards.clear();
        SyncSiteWithOpenFiles();
        emit siteChanged();
    });
    connect(&m_survey, &CSurveySession::pointStored, this, [this] { NoteSurveyBoard(); });
}

// Null without a project, when no floor is shown (-1), or when the index lies past the floors.
const SiteFloor* CSiteSession::Floor() const {
    if (!m_site || m_nFloor < 0 || m_nFloor >= static_cast<int>(m_site->floors.size()))
        return nullptr;
    return &m_site->floors[static_cast<std::size_t>(m_nFloor)];
}

bool CSiteSession::OpenSiteProject(const std::string& strPath) {
    Result<SiteProject> project = ReadSiteProject(strPath);
    if (!project) {
        ShowFailure(project.error());
        return false;
    }
    // A project with no floors is refused, since opening it must show floor 0.
    if (project->floors.empty()) {
        ShowFailure(Refusal("open", strPath, "the site project has no floors"));
        return false;
    }
    m_site = std::move(project.value());
    m_strSitePath = strPath;
    // The indices are reset before OpenFloor, so its leaving-the-floor question is never asked
    // about the previous project's floor; OpenFloor's true means the plan's open was started, not
    // that it is shown.
    m_nFloor = -1;
    m_nSurvey = -1;
    const bool bOpened = OpenFloor(0);
    emit siteChanged();
    return bOpened;
}

bool CSiteSession::OpenFloor(int nFloor, int nSurvey) {
    // An index outside the floors is refused before anything is asked. The question that follows
    // uses Floor(), still the floor being left, because m_nFloor changes only after the write
    // check.
    if (!m_site || nFloor < 0 || nFloor >= static_cast<int>(m_site->floors.size()))
        return false;
    // Leaving the floor closes its survey: one the project does not hold yet is offered
    // to it first, so that nothing is dropped without a question.
    if (OpenSurveyOutsideFloor() && nFloor != m_nFloor &&
        Prompts().MessageBox(FileName(m_survey.Data()->m_strPath) +
                                 " is not in the site project. Add it to floor '" + Floor()->name +
                                 "' before leaving it?",
                             MsgButtons::YesNo) == MsgResult::Yes)
        OfferSurveyToFloor();
    const SiteFloor& floor = m_site->floors[static_cast<std::size_t>(nFloor)];
    const std::string plan = ResolveSitePath(m_strSitePath, floor.projection);
    // Nothing a project names may make the collector write outside the project's folder
    // unasked: opening a plan writes its work files beside it.
    if (!AgreedToWriteOutside(m_strSitePath, plan,
                              "The plan of floor '" + floor.name + "' is '" + plan,
                              "Opening it writes its work files (" + FileName(plan) + "c and " +
                                  FileName(plan) + "b) in that folder. Open it?"))
        return false;
    // m_nFloor moves to the new floor before the plan is read. When the plan shows,
    // SyncSiteWithOpenFiles then matches it to this floor instead of clearing m_nFloor. nShown
    // keeps the floor to go back to if it never shows.
    const int nShown = m_nFloor;
    m_nFloor = nFloor; // the projection opened below is this floor's
    m_survey.OpenProjection(plan, [this, nFloor, nSurvey, nShown](bool bShown) {
        FloorPlanOpened(bShown, nFloor, nSurvey, nShown);
    });
    return true;
}

void CSiteSession::FloorPlanOpened(bool bShown, int nFloor, int nSurvey, int nShown) {
    // On failure, or when the project no longer has this floor, the floor shown before is
    // restored.
    if (!bShown || !m_site || nFloor >= static_cast<int>(m_site->floors.size())) {
        m_nFloor = nShown;
        emit siteChanged();
        return;
    }
    m_nFloor = nFloor; // whatever was opened while the plan was read
    const SiteFloor& floor = m_site->floors[static_cast<std::size_t>(nFloor)];
    // With no survey asked for, the floor's mapped survey is chosen; its index is its offset in
    // floor.surveys, e.g. the third entry gives 2.
    if (nSurvey < 0) {
        const SiteSurvey* pMapped = MappedSurvey(floor);
        nSurvey = pMapped ? static_cast<int>(pMapped - floor.surveys.data()) : -1;
    }
    if (nSurvey < 0) {
        // Points taken on this floor must not go to another floor's survey.
        m_nSurvey = -1;
        m_survey.CloseDataFile();
        emit siteChanged();
        return;
    }
    OpenFloorSurvey(nSurvey);
}

bool CSiteSession::OpenFloorSurvey(int nSurvey) {
    const SiteFloor* pFloor = Floor();
    // Floor() is null when no floor is shown, e.g. after another plan was opened.
    if (!pFloor || nSurvey < 0 || nSurvey >= static_cast<int>(pFloor->surveys.size()))
        return false;
    const std::string path =
        ResolveSitePath(m_strSitePath, pFloor->surveys[static_cast<std::size_t>(nSurvey)].path);
    std::error_code ec;
    // A survey named in the project but not yet taken is created, as a data file named on
    // the command line is; outside the project's folder only when the surveyor agrees.
    const bool bExists = std::filesystem::exists(path, ec);
    if (!bExists && !AgreedToWriteOutside(m_strSitePath, path,
                                          "The survey '" + path + "' of floor '" + pFloor->name,
                                          "It does not exist yet. Create it there?")) {
        emit siteChanged();
        return false;
    }
    const bool bOpened = m_survey.OpenDataFile(path, bExists);
    emit siteChanged();
    return bOpened;
}

// Re-derives m_nFloor and m_nSurvey from the files the survey session has open. A plan other than
// the floor's leaves no floor shown. Otherwise m_nSurvey is the index of the floor's survey whose
// resolved path is the open data file, or -1. With duplicate entries the last match wins.
void CSiteSession::SyncSiteWithOpenFiles() {
    const SiteFloor* pFloor = Floor();
    // With no floor shown nothing changes and nothing is emitted, so a floor cleared by another
    // plan is not found again here.
    if (!pFloor)
        return;
    if (m_survey.ProjectionLoaded() &&
        !SamePath(g_projection.Path(), ResolveSitePath(m_strSitePath, pFloor->projection))) {
        m_nFloor = -1; // another plan: no floor of the project is shown
        m_nSurvey = -1;
        emit siteChanged();
        return;
    }
    m_nSurvey = -1;
    if (const CSiteData* pData = m_survey.Data())
        for (std::size_t i = 0; i < pFloor->surveys.size(); ++i)
            if (SamePath(pData->m_strPath, ResolveSitePath(m_strSitePath, pFloor->surveys[i].path)))
                m_nSurvey = static_cast<int>(i);
    emit siteChanged();
}

bool CSiteSession::WriteSite() {
    // Writes the whole project from m_site, which must be set; the failure is shown, and callers
    // decide whether to undo their edit.
    const Status status = WriteSiteProject(m_strSitePath, *m_site);
    if (!status) {
        ShowFailure(status.error());
        return false;
    }
    return true;
}

bool CSiteSession::NewSiteProject(const std::string& strPath, const std::string& strName) {
    SiteProject project;
    project.name = strName;
    int nSurvey = -1;
    // With a plan loaded, the project starts with one floor named after the projection's file stem
    // (a file level2 with any extension gives floor level2), holding the open survey as its first.
    // Without a plan it has no floors.
    if (m_survey.ProjectionLoaded()) {
        SiteFloor floor;
        floor.name = std::filesystem::path(g_projection.Path()).stem().string();
        floor.projection = RelativeSitePath(strPath, g_projection.Path());
        floor.plan = PlanOfProjection(strPath, g_projection.Path());
        // Taken from the shown floor or the session, so a scale set for the session becomes the
        // new floor's.
        floor.metresPerPixel = MetresPerPixel();
        if (const CSiteData* pData = m_survey.Data()) {
            floor.surveys.emplace_back().path = RelativeSitePath(strPath, pData->m_strPath);
            nSurvey = 0;
        }
        project.floors.push_back(std::move(floor));
    }
    const Status status = WriteSiteProject(strPath, project);
    if (!status) {
        ShowFailure(status.error());
        return false;
    }
    // The session switches to the new project only after its file was written.
    m_site = std::move(project);
    m_strSitePath = strPath;
    m_nFloor = m_site->floors.empty() ? -1 : 0;
    m_nSurvey = nSurvey;
    m_sessionScale.reset(); // now the floor's
    emit siteChanged();
    return true;
}

bool CSiteSession::AddFloor(const std::string& strName, const std::string& strProjection) {
    if (!m_site)
        return false;
    SiteFloor floor;
    floor.name = strName;
    floor.projection = RelativeSitePath(m_strSitePath, strProjection);
    floor.plan = PlanOfProjection(m_strSitePath, strProjection);
    m_site->floors.push_back(std::move(floor));
    // The floor is removed again when the project cannot be written, so only a floor kept in the
    // file is opened.
    if (!WriteSite()) {
        m_site->floors.pop_back();
        return false;
    }
    return OpenFloor(static_cast<int>(m_site->floors.size()) - 1);
}

std::string CSiteSession::PlanOfProjection(const std::string& strProjectPath,
                                           const std::string& strProjection) const {
    // Only OpenImportedPlan fills this map. Matching by SamePath rather than by key lets two
    // spellings of one projection path find the same plan. Empty when no plan was imported for it.
    for (const auto& [projection, plan] : m_planOfProjection)
        if (SamePath(projection, strProjection))
            return RelativeSitePath(strProjectPath, plan);
    return {};
}

void CSiteSession::OpenImportedPlan(const std::string& strProjection, const std::string& strPlan) {
    // Remembered before the open, so a floor or project made later can still name the plan.
    m_planOfProjection[strProjection] = strPlan;
    m_survey.OpenProjection(strProjection, [this, strProjection, strPlan](bool bShown) {
        // A floor of the open project showing this projection now names its plan; a new
        // plan of the floor replaces the old one in the project file.
        if (!bShown || !m_site || m_nFloor < 0)
            return;
        SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
        const std::string plan = RelativeSitePath(m_strSitePath, strPlan);
        // The project is rewritten only when the floor shown uses this very projection and names a
        // different plan.
        if (SamePath(ResolveSitePath(m_strSitePath, floor.projection), strProjection) &&
            floor.plan != plan) {
            floor.plan = plan;
            WriteSite();
            emit siteChanged();
        }
    });
}

bool CSiteSession::AddOpenSurvey(const std::string& strLabel) {
    // Re-matching first gives an open survey already on the floor only a new label, instead of a
    // second entry.
    SyncSiteWithOpenFiles();
    const CSiteData* pData = m_survey.Data();
    if (!m_site || m_nFloor < 0 || !pData)
        return false;
    SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
    if (m_nSurvey >= 0) {
        floor.surveys[static_cast<std::size_t>(m_nSurvey)].label = strLabel; // a new label
    } else {
        SiteSurvey& survey = floor.surveys.emplace_back();
        survey.path = RelativeSitePath(m_strSitePath, pData->m_strPath);
        survey.label = strLabel;
        m_nSurvey = static_cast<int>(floor.surveys.size()) - 1;
    }
    const bool bWritten = WriteSite();
    // Boards noted while the survey had no project entry are recorded now that it has one; this
    // may write the project a second time.
    RecordSurveyBoards();
    emit siteChanged();
    return bWritten;
}

void CSiteSession::NoteSurveyBoard() {
    const ReceiverReadout readout = g_receiverState.Readout();
    if (!HandshakeDone(readout))
        return; // a board that has not named itself is not recorded
    const SiteEquipment board{readout.firmwareVersion, readout.serialNumber};
    // Each board, identified by firmware version and serial number, is listed once per survey; the
    // list is cleared when the survey changes.
    if (std::find(m_surveyBoards.begin(), m_surveyBoards.end(), board) == m_surveyBoards.end())
        m_surveyBoards.push_back(board);
    // Recorded at once when the survey has a project entry; otherwise kept until AddOpenSurvey
    // gives it one.
    RecordSurveyBoards();
}

void CSiteSession::RecordSurveyBoards() {
    SiteSurvey* pSurvey = OpenSurveyEntry();
    if (!pSurvey || m_surveyBoards.empty())
        return;
    bool bAdded = false;
    // AddEquipment is evaluated before the OR, so every board is offered even after one was added,
    // and the file is then written once.
    for (const SiteEquipment& board : m_surveyBoards)
        bAdded = AddEquipment(*pSurvey, board) || bAdded;
    if (bAdded)
        WriteSite();
}

SiteSurvey* CSiteSession::OpenSurveyEntry() {
    // Null unless a project, a floor and a survey index are all set; unlike OpenSurveyInProject,
    // the data file need not be open.
    if (!m_site || m_nFloor < 0 || m_nSurvey < 0)
        return nullptr;
    return &m_site->floors[static_cast<std::size_t>(m_nFloor)]
                .surveys[static_cast<std::size_t>(m_nSurvey)];
}

std::string CSiteSession::OpenSurveyInProject() const {
    // Also empty when the data file is closed, which the note methods treat as the survey not
    // being in the project.
    if (!m_site || m_nFloor < 0 || m_nSurvey < 0 || !m_survey.DataFileOpen())
        return {};
    return m_site->floors[static_cast<std::size_t>(m_nFloor)]
        .surveys[static_cast<std::size_t>(m_nSurvey)]
        .path;
}

std::string CSiteSession::PointNoteOfOpenSurvey(int nPoint) const {
    if (OpenSurveyInProject().empty())
        return {};
    return PointNote(m_site->floors[static_cast<std::size_t>(m_nFloor)]
                         .surveys[static_cast<std::size_t>(m_nSurvey)],
                     nPoint);
}

bool CSiteSession::SetPointNoteOfOpenSurvey(int nPoint, const std::string& strNote) {
    if (OpenSurveyInProject().empty()) {
        Prompts().MessageBox("The survey is not in the site project: add it to the floor to keep "
                             "notes on its points.",
                             MsgButtons::Ok);
        return false;
    }
    // Not null here: a non-empty path means a project, floor and survey index are set.
    SiteSurvey& survey = *OpenSurveyEntry();
    const std::string previous = PointNote(survey, nPoint);
    SetPointNote(survey, nPoint, strNote);
    // The previous note is put back when the write fails, so memory matches the file.
    if (!WriteSite()) {
        SetPointNote(survey, nPoint, previous);
        return false;
    }
    return true;
}

bool CSiteSession::SetProjectDetails(const ProjectDetails& details) {
    if (!m_site)
        return false;
    // The whole project is copied, so whatever ApplyDetails changes can be undone after a failed
    // write.
    const SiteProject previous = *m_site;
    ApplyDetails(*m_site, m_nFloor, details);
    if (!WriteSite()) {
        m_site = previous;
        return false;
    }
    emit siteChanged();
    return true;
}

bool CSiteSession::OpenSurveyOutsideFloor() const {
    // True when a project floor is shown and the open data file matches none of the floor's
    // surveys.
    return m_site && m_nFloor >= 0 && m_nSurvey < 0 && m_survey.DataFileOpen();
}

void CSiteSession::OfferSurveyToFloor() {
    if (!OpenSurveyOutsideFloor())
        return;
    const std::optional<InputAnswer> label =
        Prompts().Input({"Add Survey to Floor",
                         FileName(m_survey.Data()->m_strPath) + " on floor '" + Floor()->name +
                             "': label of the survey (before, after, ...):",
                         "after",
                         {}});
    // Cancelling the prompt adds nothing.
    if (label)
        AddOpenSurvey(label->strText);
}

bool CSiteSession::RenameFloor(int nFloor, const std::string& strName) {
    // An empty name is refused; the old name is kept to restore after a failed write.
    if (!m_site || nFloor < 0 || nFloor >= static_cast<int>(m_site->floors.size()) ||
        strName.empty())
        return false;
    std::string& name = m_site->floors[static_cast<std::size_t>(nFloor)].name;
    const std::string previous = std::exchange(name, strName);
    if (!WriteSite()) {
        name = previous;
        return false;
    }
    emit siteChanged();
    return true;
}

std::optional<double> CSiteSession::MetresPerPixel() const {
    // The shown floor's scale when a floor is shown; the session-only scale otherwise.
    if (const SiteFloor* pFloor = Floor())
        return pFloor->metresPerPixel;
    return m_sessionScale;
}

bool CSiteSession::SetScale(double metresPerPixel) {
    // Six significant digits for the message, e.g. 0.123456789 shows as 0.123457.
    const QString scale = QString::number(metresPerPixel, 'g', 6);
    bool bKept = true;
    // With a floor shown, the scale goes into the project file. The message is shown even when the
    // write failed, and the return value reports that failure.
    if (m_site && m_nFloor >= 0) {
        m_site->floors[static_cast<std::size_t>(m_nFloor)].metresPerPixel = metresPerPixel;
        bKept = WriteSite();
        emit statusMessage(QStringLiteral("Scale set: %1 m per plan pixel, kept in %2.")
                               .arg(scale, QString::fromStdString(FileName(m_strSitePath))));
    } else {
        // Without a project floor it lasts only until the next plan is shown or a new project is
        // made, both of which clear it.
        m_sessionScale = metresPerPixel;
        emit statusMessage(QStringLiteral("Scale set: %1 m per plan pixel, for this session "
                                          "only (no site project is open).")
                               .arg(scale));
    }
    emit siteChanged();
    return bKept;
}

std::optional<Failure> CSiteSession::RefuseAsBefore(const std::string& strBefore) const {
    // A survey the project keeps on a floor of another plan cannot be its before.
    const SiteFloor* pFloor = m_site ? FloorOfSurvey(m_strSitePath, *m_site, strBefore) : nullptr;
    if (pFloor && m_survey.ProjectionLoaded() &&
        !SamePath(ResolveSitePath(m_strSitePath, pFloor->projection), g_projection.Path()))
        return Refusal("compare with", FileName(strBefore),
                       "it was taken on floor '" + pFloor->name + "', another plan");
    return std::nullopt;
}

} // namespace wabrin
