// The site view's site project commands: each asks the surveyor what it needs (a file, a
// name, a label) and hands it to the site session; and Set Scale (two taps and the distance
// between them).
#include "ui/SiteView.h"

#include "plan/SitePlan.h"
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "ui/DialogFolders.h"
#include "ui/ProjectDetails.h"

#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <filesystem>
#include <system_error>

namespace wabrin {
namespace {

// Keeps only the last path component, so the replace question names the file without its folder:
// "/a/b/c.txt" gives "c.txt".
std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

// The text reaches the status bar only when the top-level window is a QMainWindow; otherwise it is
// dropped. An empty string clears the bar.
void CSiteView::ShowStatus(const QString& strText) {
    if (auto* pFrame = qobject_cast<QMainWindow*>(window()))
        pFrame->statusBar()->showMessage(strText);
}

void CSiteView::OnProjectDetails() {
    CSiteSession& site = m_session.Site();
    if (!site.Project()) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    // The dialog starts from the project's details for the current floor and also gets the project
    // path and the floor's name, which is empty when no floor is open. Only OK hands the edited
    // details to the site session.
    CProjectDetailsDialog dialog(DetailsOf(*site.Project(), site.FloorIndex()), site.ProjectPath(),
                                 site.Floor() ? site.Floor()->name : std::string(), this);
    if (dialog.exec() == QDialog::Accepted)
        site.SetProjectDetails(dialog.Details());
}

void CSiteView::OnRenameFloor() {
    CSiteSession& site = m_session.Site();
    if (!site.Floor()) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    const std::optional<InputAnswer> name =
        Prompts().Input({"Rename Floor", "Floor name:", site.Floor()->name, {}});
    // A cancelled prompt or a name of only whitespace leaves the floor unchanged; otherwise the
    // name is stored trimmed, so " Ground " becomes "Ground".
    if (name && !QString::fromStdString(name->strText).trimmed().isEmpty())
        site.RenameFloor(site.FloorIndex(),
                         QString::fromStdString(name->strText).trimmed().toStdString());
}

// The save dialog asks only for an existing folder, so an existing file is caught here and
// replacing it needs a Yes. The offered site name is the file's stem. Cancelling any of the three
// prompts creates nothing, and the folder is remembered only after the name is given.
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
    // The error_code overload keeps a failed check from throwing; exists then returns false and no
    // replace question is asked.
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
    m_session.Site().NewSiteProject(*path, name->strText);
}

void CSiteView::OnOpenSiteProject() {
    FileDialogRequest request;
    request.strTitle = "Open Site Project";
    request.nFlags = kOfnFileMustExist;
    const std::optional<std::string> path =
        AskForFile(FileKind::SiteProject, request, DialogFolder());
    if (!path)
        return;
    m_session.Site().OpenSiteProject(*path);
}

void CSiteView::OnAddFloor() {
    CSiteSession& site = m_session.Site();
    if (!site.Project()) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    // The offered name counts the floors already there, so a project with two floors offers "Floor
    // 3".
    const std::optional<InputAnswer> name =
        Prompts().Input({"Add Floor",
                         "Floor name:",
                         "Floor " + std::to_string(site.Project()->floors.size() + 1),
                         {}});
    if (!name)
        return;
    FileDialogRequest request;
    request.strTitle = "Add Floor: Choose the Floor's Projection";
    request.nFlags = kOfnFileMustExist;
    // The floor's projection is looked for first in the folder of the site project file.
    const std::optional<std::string> path =
        AskForFile(FileKind::Projection, request,
                   std::filesystem::path(site.ProjectPath()).parent_path().string());
    if (!path)
        return;
    site.AddFloor(name->strText, *path);
}

void CSiteView::OnAddSurvey() {
    CSiteSession& site = m_session.Site();
    if (!site.Floor()) {
        Prompts().MessageBox("Please open a site project.", MsgButtons::Ok);
        return;
    }
    if (!m_session.Survey().DataFileOpen()) {
        Prompts().MessageBox("Please open a log file.", MsgButtons::Ok);
        return;
    }
    // The session is synced before the label is chosen, so the choice sees the session as it is
    // afterwards.
    site.SyncSiteWithOpenFiles();
    const SiteFloor& floor = *site.Floor();
    // A survey index of 0 or more offers that survey's own label; otherwise "before" is offered on
    // a floor with no surveys and "after" on any other.
    const std::string offered =
        site.SurveyIndex() >= 0 ? floor.surveys[static_cast<std::size_t>(site.SurveyIndex())].label
                                : (floor.surveys.empty() ? "before" : "after");
    const std::optional<InputAnswer> label = Prompts().Input(
        {"Add Survey to Floor", "Label of the survey (before, after, ...):", offered, {}});
    if (label)
        site.AddOpenSurvey(label->strText);
}

void CSiteView::OnSetScaleMode() {
    if (!m_session.Survey().ProjectionLoaded()) {
        Prompts().MessageBox("Please open a projection.", MsgButtons::Ok);
        return;
    }
    // Only one tap mode is on at a time: info and details modes are switched off, and taps from an
    // unfinished earlier scale start over.
    m_bInfoMode = false;
    SetDetailsMode(false);
    m_bScaleMode = true;
    m_scaleTaps.clear();
    ShowStatus(QStringLiteral("Set Scale: tap one end of a known distance on the plan."));
    viewport()->update();
}

void CSiteView::EndScaleMode() {
    // Returns early when there is nothing to clear, so no repaint is requested.
    if (!m_bScaleMode && m_scaleTaps.empty())
        return;
    m_bScaleMode = false;
    m_scaleTaps.clear();
    viewport()->update();
}

void CSiteView::ScaleAtTap(QPoint point) {
    const PlanPoint plan = TapToPlan(point);
    // Taps are compared in plan pixels, so a second tap that lands on the same plan pixel as the
    // first is not taken as the other end.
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
    // Both ends are copied before EndScaleMode clears the taps; from here on the mode is off,
    // whatever the answer.
    const PlanPixel a = m_scaleTaps[0], b = m_scaleTaps[1];
    EndScaleMode();
    if (!answer) {
        ShowStatus(QString());
        return;
    }
    bool bNumber = false;
    // The text is trimmed and a comma counts as the decimal point, so " 12,5 " reads as 12.5.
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
    m_session.Site().SetScale(*scale);
}

// The taps are stored in plan pixels and mapped through the plan into the current client
// rectangle, so the marks follow scrolling and zoom. Each tap gets a cross and a circle, and a
// line joins them once both ends are in.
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
    // save and restore keep this pen and background mode out of the rest of the paint.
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
