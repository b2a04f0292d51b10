// The site view's site project: opening a project and its floors, adding floors and
// surveys, and Set Scale (two taps and the distance between them). Every change is
// written to the project file at once.
#include "ui/SiteView.h"

#include "link/ReceiverState.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "ui/DialogFolders.h"

#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace wabrin {
namespace {

// Whether the folder that holds path, where its work files go, lies outside folder (links
// followed, as the system follows them when it writes).
bool FolderOutside(const std::string& path, const std::filesystem::path& folder) {
    std::error_code ec1, ec2;
    const auto inner =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec1).parent_path(), ec1);
    const auto outer = std::filesystem::weakly_canonical(folder, ec2);
    if (ec1 || ec2)
        return true;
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
    const std::filesystem::path folder = std::filesystem::absolute(strProject).parent_path();
    if (!FolderOutside(strPath, folder))
        return true;
    return Prompts().MessageBox(strWhat + "', outside the site project's folder '" +
                                    folder.string() + "'. " + strQuestion,
                                MsgButtons::YesNo) == MsgResult::Yes;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

void CSiteView::ShowStatus(const QString& strText) {
    if (auto* pFrame = qobject_cast<QMainWindow*>(window()))
        pFrame->statusBar()->showMessage(strText);
}

bool CSiteView::OpenSiteProject(const std::string& strPath) {
    Result<SiteProject> project = ReadSiteProject(strPath);
    if (!project) {
        ShowFailure(project.error());
        return false;
    }
    if (project->floors.empty()) {
        ShowFailure(Refusal("open", strPath, "the site project has no floors"));
        return false;
    }
    m_site = std::move(project.value());
    m_strSitePath = strPath;
    m_nFloor = -1;
    m_nSurvey = -1;
    const bool bOpened = OpenFloor(0);
    emit siteChanged();
    return bOpened;
}

bool CSiteView::OpenFloor(int nFloor, int nSurvey) {
    if (!m_site || nFloor < 0 || nFloor >= static_cast<int>(m_site->floors.size()))
        return false;
    // Leaving the floor closes its survey: one the project does not hold yet is offered
    // to it first, so that nothing is dropped without a question.
    if (OpenSurveyOutsideFloor() && nFloor != m_nFloor &&
        Prompts().MessageBox(
            FileName(m_pSiteData->m_strPath) + " is not in the site project. Add it to floor '" +
                m_site->floors[static_cast<std::size_t>(m_nFloor)].name + "' before leaving it?",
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
    const int nShown = m_nFloor;
    m_nFloor = nFloor; // the projection opened below is this floor's
    OpenProjection(plan, [this, nFloor, nSurvey, nShown](bool bShown) {
        FloorPlanOpened(bShown, nFloor, nSurvey, nShown);
    });
    return true;
}

void CSiteView::FloorPlanOpened(bool bShown, int nFloor, int nSurvey, int nShown) {
    if (!bShown || !m_site || nFloor >= static_cast<int>(m_site->floors.size())) {
        m_nFloor = nShown;
        emit siteChanged();
        return;
    }
    m_nFloor = nFloor; // whatever was opened while the plan was read
    const SiteFloor& floor = m_site->floors[static_cast<std::size_t>(nFloor)];
    if (nSurvey < 0) {
        const SiteSurvey* pMapped = MappedSurvey(floor);
        nSurvey = pMapped ? static_cast<int>(pMapped - floor.surveys.data()) : -1;
    }
    if (nSurvey < 0) {
        // Points taken on this floor must not go to another floor's survey.
        m_pSiteData.reset();
        m_bDataFileOpen = false;
        m_nSurvey = -1;
        InvalidatePlanLayer();
        UpdateCoverage();
        viewport()->update();
        emit siteChanged();
        return;
    }
    OpenFloorSurvey(nSurvey);
}

bool CSiteView::OpenFloorSurvey(int nSurvey) {
    if (!m_site || m_nFloor < 0)
        return false;
    const SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
    if (nSurvey < 0 || nSurvey >= static_cast<int>(floor.surveys.size()))
        return false;
    const std::string path =
        ResolveSitePath(m_strSitePath, floor.surveys[static_cast<std::size_t>(nSurvey)].path);
    std::error_code ec;
    // A survey named in the project but not yet taken is created, as a data file named on
    // the command line is; outside the project's folder only when the surveyor agrees.
    const bool bExists = std::filesystem::exists(path, ec);
    if (!bExists && !AgreedToWriteOutside(m_strSitePath, path,
                                          "The survey '" + path + "' of floor '" + floor.name,
                                          "It does not exist yet. Create it there?")) {
        emit siteChanged();
        return false;
    }
    const bool bOpened = OpenDataFile(path, bExists);
    emit siteChanged();
    return bOpened;
}

void CSiteView::SyncSiteWithOpenFiles() {
    if (!m_site || m_nFloor < 0)
        return;
    const SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
    if (m_bProjectionLoaded &&
        !SamePath(g_projection.Path(), ResolveSitePath(m_strSitePath, floor.projection))) {
        m_nFloor = -1; // another plan: no floor of the project is shown
        m_nSurvey = -1;
        emit siteChanged();
        return;
    }
    m_nSurvey = -1;
    if (m_bDataFileOpen && m_pSiteData)
        for (std::size_t i = 0; i < floor.surveys.size(); ++i)
            if (SamePath(m_pSiteData->m_strPath,
                         ResolveSitePath(m_strSitePath, floor.surveys[i].path)))
                m_nSurvey = static_cast<int>(i);
    emit siteChanged();
}

bool CSiteView::WriteSite() {
    const Status status = WriteSiteProject(m_strSitePath, *m_site);
    if (!status) {
        ShowFailure(status.error());
        return false;
    }
    return true;
}

bool CSiteView::NewSiteProject(const std::string& strPath, const std::string& strName) {
    SiteProject project;
    project.name = strName;
    int nSurvey = -1;
    if (m_bProjectionLoaded) {
        SiteFloor floor;
        floor.name = std::filesystem::path(g_projection.Path()).stem().string();
        floor.projection = RelativeSitePath(strPath, g_projection.Path());
        floor.plan = PlanOfProjection(strPath, g_projection.Path());
        floor.metresPerPixel = MetresPerPixel();
        if (m_bDataFileOpen && m_pSiteData) {
            floor.surveys.emplace_back().path = RelativeSitePath(strPath, m_pSiteData->m_strPath);
            nSurvey = 0;
        }
        project.floors.push_back(std::move(floor));
    }
    const Status status = WriteSiteProject(strPath, project);
    if (!status) {
        ShowFailure(status.error());
        return false;
    }
    m_site = std::move(project);
    m_strSitePath = strPath;
    m_nFloor = m_site->floors.empty() ? -1 : 0;
    m_nSurvey = nSurvey;
    m_sessionScale.reset(); // now the floor's
    emit siteChanged();
    return true;
}

bool CSiteView::AddFloor(const std::string& strName, const std::string& strProjection) {
    if (!m_site)
        return false;
    SiteFloor floor;
    floor.name = strName;
    floor.projection = RelativeSitePath(m_strSitePath, strProjection);
    floor.plan = PlanOfProjection(m_strSitePath, strProjection);
    m_site->floors.push_back(std::move(floor));
    if (!WriteSite()) {
        m_site->floors.pop_back();
        return false;
    }
    return OpenFloor(static_cast<int>(m_site->floors.size()) - 1);
}

std::string CSiteView::PlanOfProjection(const std::string& strProjectPath,
                                        const std::string& strProjection) const {
    for (const auto& [projection, plan] : m_planOfProjection)
        if (SamePath(projection, strProjection))
            return RelativeSitePath(strProjectPath, plan);
    return {};
}

void CSiteView::OpenImportedPlan(const std::string& strProjection, const std::string& strPlan) {
    m_planOfProjection[strProjection] = strPlan;
    OpenProjection(strProjection, [this, strProjection, strPlan](bool bShown) {
        // A floor of the open project showing this projection now names its plan; a new
        // plan of the floor replaces the old one in the project file.
        if (!bShown || !m_site || m_nFloor < 0)
            return;
        SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
        const std::string plan = RelativeSitePath(m_strSitePath, strPlan);
        if (SamePath(ResolveSitePath(m_strSitePath, floor.projection), strProjection) &&
            floor.plan != plan) {
            floor.plan = plan;
            WriteSite();
            emit siteChanged();
        }
    });
}

bool CSiteView::AddOpenSurvey(const std::string& strLabel) {
    SyncSiteWithOpenFiles();
    if (!m_site || m_nFloor < 0 || !m_bDataFileOpen || !m_pSiteData)
        return false;
    SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
    if (m_nSurvey >= 0) {
        floor.surveys[static_cast<std::size_t>(m_nSurvey)].label = strLabel; // a new label
    } else {
        SiteSurvey& survey = floor.surveys.emplace_back();
        survey.path = RelativeSitePath(m_strSitePath, m_pSiteData->m_strPath);
        survey.label = strLabel;
        m_nSurvey = static_cast<int>(floor.surveys.size()) - 1;
    }
    const bool bWritten = WriteSite();
    RecordSurveyBoards();
    emit siteChanged();
    return bWritten;
}

void CSiteView::NoteSurveyBoard() {
    const ReceiverReadout readout = g_receiverState.Readout();
    if (!HandshakeDone(readout))
        return; // a board that has not named itself is not recorded
    const SiteEquipment board{readout.firmwareVersion, readout.serialNumber};
    if (std::find(m_surveyBoards.begin(), m_surveyBoards.end(), board) == m_surveyBoards.end())
        m_surveyBoards.push_back(board);
    RecordSurveyBoards();
}

void CSiteView::RecordSurveyBoards() {
    if (!m_site || m_nFloor < 0 || m_nSurvey < 0 || m_surveyBoards.empty())
        return;
    SiteSurvey& survey = m_site->floors[static_cast<std::size_t>(m_nFloor)]
                             .surveys[static_cast<std::size_t>(m_nSurvey)];
    bool bAdded = false;
    for (const SiteEquipment& board : m_surveyBoards)
        bAdded = AddEquipment(survey, board) || bAdded;
    if (bAdded)
        WriteSite();
}

std::string CSiteView::OpenSurveyInProject() const {
    if (!m_site || m_nFloor < 0 || m_nSurvey < 0 || !m_bDataFileOpen)
        return {};
    return m_site->floors[static_cast<std::size_t>(m_nFloor)]
        .surveys[static_cast<std::size_t>(m_nSurvey)]
        .path;
}

bool CSiteView::SetPointNoteOfOpenSurvey(int nPoint, const std::string& strNote) {
    if (OpenSurveyInProject().empty()) {
        Prompts().MessageBox("The survey is not in the site project: add it to the floor to keep "
                             "notes on its points.",
                             MsgButtons::Ok);
        return false;
    }
    SiteSurvey& survey = m_site->floors[static_cast<std::size_t>(m_nFloor)]
                             .surveys[static_cast<std::size_t>(m_nSurvey)];
    const std::string previous = PointNote(survey, nPoint);
    SetPointNote(survey, nPoint, strNote);
    if (!WriteSite()) {
        SetPointNote(survey, nPoint, previous);
        return false;
    }
    return true;
}

bool CSiteView::SetProjectDetails(const ProjectDetails& details) {
    if (!m_site)
        return false;
    const SiteProject previous = *m_site;
    ApplyDetails(*m_site, m_nFloor, details);
    if (!WriteSite()) {
        m_site = previous;
        return false;
    }
    emit siteChanged();
    return true;
}

void CSiteView::OnProjectDetails() {
    if (!m_site) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    CProjectDetailsDialog dialog(
        DetailsOf(*m_site, m_nFloor), m_strSitePath,
        m_nFloor >= 0 ? m_site->floors[static_cast<std::size_t>(m_nFloor)].name : std::string(),
        this);
    if (dialog.exec() == QDialog::Accepted)
        SetProjectDetails(dialog.Details());
}

bool CSiteView::OpenSurveyOutsideFloor() const {
    return m_site && m_nFloor >= 0 && m_nSurvey < 0 && m_bDataFileOpen && m_pSiteData;
}

void CSiteView::OfferSurveyToFloor() {
    if (!OpenSurveyOutsideFloor())
        return;
    const SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
    const std::optional<InputAnswer> label =
        Prompts().Input({"Add Survey to Floor",
                         FileName(m_pSiteData->m_strPath) + " on floor '" + floor.name +
                             "': label of the survey (before, after, ...):",
                         "after",
                         {}});
    if (label)
        AddOpenSurvey(label->strText);
}

bool CSiteView::RenameFloor(int nFloor, const std::string& strName) {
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

void CSiteView::OnRenameFloor() {
    if (!m_site || m_nFloor < 0) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    const std::optional<InputAnswer> name = Prompts().Input(
        {"Rename Floor", "Floor name:", m_site->floors[static_cast<std::size_t>(m_nFloor)].name, {}});
    if (name && !QString::fromStdString(name->strText).trimmed().isEmpty())
        RenameFloor(m_nFloor, QString::fromStdString(name->strText).trimmed().toStdString());
}

void CSiteView::OnNewSiteProject() {
    FileDialogRequest request;
    request.strTitle = "New Site Project";
    request.bSave = true;
    request.strDefaultExt = DefaultExtension(FileKind::SiteProject);
    request.strInitialName = "site";
    request.strFilter = FileFilter(FileKind::SiteProject);
    request.strInitialDir = StartFolder(FileKind::SiteProject, DialogFolder());
    request.nFlags = kOfnPathMustExist;
    const std::optional<std::string> path = Prompts().FileDialog(request);
    if (!path)
        return;
    std::error_code ec;
    if (std::filesystem::exists(*path, ec) &&
        Prompts().MessageBox(FileName(*path) + " already exists. Do you want to replace it?",
                             MsgButtons::YesNo) != MsgResult::Yes)
        return;
    const std::optional<InputAnswer> name = Prompts().Input(
        {"New Site Project", "Site name:", std::filesystem::path(*path).stem().string(), {}});
    if (!name)
        return;
    RememberFolder(FileKind::SiteProject, *path);
    NewSiteProject(*path, name->strText);
}

void CSiteView::OnOpenSiteProject() {
    FileDialogRequest request;
    request.strTitle = "Open Site Project";
    request.nFlags = kOfnFileMustExist;
    const std::optional<std::string> path =
        AskForFile(FileKind::SiteProject, request, DialogFolder());
    if (!path)
        return;
    OpenSiteProject(*path);
}

void CSiteView::OnAddFloor() {
    if (!m_site) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    const std::optional<InputAnswer> name = Prompts().Input(
        {"Add Floor", "Floor name:", "Floor " + std::to_string(m_site->floors.size() + 1), {}});
    if (!name)
        return;
    FileDialogRequest request;
    request.strTitle = "Add Floor: Choose the Floor's Projection";
    request.nFlags = kOfnFileMustExist;
    const std::optional<std::string> path = AskForFile(
        FileKind::Projection, request, std::filesystem::path(m_strSitePath).parent_path().string());
    if (!path)
        return;
    AddFloor(name->strText, *path);
}

void CSiteView::OnAddSurvey() {
    if (!m_site || m_nFloor < 0) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    if (!m_bDataFileOpen || !m_pSiteData) {
        Prompts().MessageBox("Please open a log file.", MsgButtons::Ok);
        return;
    }
    SyncSiteWithOpenFiles();
    const SiteFloor& floor = m_site->floors[static_cast<std::size_t>(m_nFloor)];
    const std::string offered = m_nSurvey >= 0
                                    ? floor.surveys[static_cast<std::size_t>(m_nSurvey)].label
                                    : (floor.surveys.empty() ? "before" : "after");
    const std::optional<InputAnswer> label = Prompts().Input(
        {"Add Survey to Floor", "Label of the survey (before, after, ...):", offered, {}});
    if (label)
        AddOpenSurvey(label->strText);
}

std::optional<double> CSiteView::MetresPerPixel() const {
    if (m_site && m_nFloor >= 0)
        return m_site->floors[static_cast<std::size_t>(m_nFloor)].metresPerPixel;
    return m_sessionScale;
}

bool CSiteView::SetScale(double metresPerPixel) {
    const QString scale = QString::number(metresPerPixel, 'g', 6);
    bool bKept = true;
    if (m_site && m_nFloor >= 0) {
        m_site->floors[static_cast<std::size_t>(m_nFloor)].metresPerPixel = metresPerPixel;
        bKept = WriteSite();
        ShowStatus(QStringLiteral("Scale set: %1 m per plan pixel, kept in %2.")
                       .arg(scale, QString::fromStdString(FileName(m_strSitePath))));
    } else {
        m_sessionScale = metresPerPixel;
        ShowStatus(QStringLiteral("Scale set: %1 m per plan pixel, for this session only (no "
                                  "site project is open).")
                       .arg(scale));
    }
    viewport()->update();
    emit siteChanged();
    return bKept;
}

void CSiteView::OnSetScaleMode() {
    if (!m_bProjectionLoaded) {
        Prompts().MessageBox("Please open a projection.", MsgButtons::Ok);
        return;
    }
    m_bInfoMode = false;
    SetDetailsMode(false);
    m_bScaleMode = true;
    m_scaleTaps.clear();
    ShowStatus(QStringLiteral("Set Scale: tap one end of a known distance on the plan."));
    viewport()->update();
}

void CSiteView::EndScaleMode() {
    if (!m_bScaleMode && m_scaleTaps.empty())
        return;
    m_bScaleMode = false;
    m_scaleTaps.clear();
    viewport()->update();
}

void CSiteView::ScaleAtTap(QPoint point) {
    const PlanPoint plan = TapToPlan(point);
    if (m_scaleTaps.size() == 1 && m_scaleTaps[0] == PlanPixel{plan.x, plan.y}) {
        // No distance can be measured from a point to itself: wait for the other end.
        ShowStatus(QStringLiteral("Set Scale: that is the first end; tap the other end."));
        return;
    }
    m_scaleTaps.push_back({plan.x, plan.y});
    if (m_scaleTaps.size() < 2) {
        ShowStatus(QStringLiteral("Set Scale: tap the other end."));
        viewport()->update();
        return;
    }
    RedrawNow(); // the line between the two taps shows while the distance is asked
    const std::optional<InputAnswer> answer = Prompts().Input(
        {"Set Scale", "Distance between the two points:", std::string(), {"metres", "feet"}});
    const PlanPixel a = m_scaleTaps[0], b = m_scaleTaps[1];
    EndScaleMode();
    if (!answer) {
        ShowStatus(QString());
        return;
    }
    bool bNumber = false;
    const double distance =
        QString::fromStdString(answer->strText).trimmed().replace(u',', u'.').toDouble(&bNumber);
    const std::optional<double> scale =
        bNumber ? CalibrateScale(a, b, distance,
                                 answer->nChoice == 1 ? LengthUnit::Feet : LengthUnit::Metres)
                : std::nullopt;
    if (!scale) {
        Prompts().MessageBox("The distance must be a number above 0, between two different points.",
                             MsgButtons::Ok);
        return;
    }
    SetScale(*scale);
}

void CSiteView::DrawScaleMarks(QPainter& dc, QSize client) {
    if (m_scaleTaps.empty())
        return;
    const PlanRect rect{0, 0, client.width(), client.height()};
    std::vector<QPoint> at;
    for (const PlanPixel& tap : m_scaleTaps) {
        PlanPoint screen{};
        g_plan.PlanToScreen({tap.x, tap.y}, rect, screen);
        at.emplace_back(screen.x, screen.y);
    }
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setPen(QPen(QColor(220, 0, 160), 2));
    if (at.size() == 2)
        dc.drawLine(at[0], at[1]);
    for (const QPoint& p : at) {
        dc.drawLine(p - QPoint(8, 0), p + QPoint(8, 0));
        dc.drawLine(p - QPoint(0, 8), p + QPoint(0, 8));
        dc.drawEllipse(p, 5, 5);
    }
    dc.restore();
}

} // namespace wabrin
