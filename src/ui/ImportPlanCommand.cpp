/*
 * Runs the Import Plan command as a chain of steps that each end the command with nothing on a
 * cancel or a failure: pick a plan file, examine it, and for a PDF ask for a page and then a
 * resolution. Then confirm replacing an existing projection, make the projection and write it.
 * Failures from examining, making or writing go to ShowFailure, while unusable answers get a
 * message box. The wait cursor is shown only while the projection is made and written.
 */
#include "ui/ImportPlanCommand.h"

#include "planimport/PlanImport.h"
#include "platform/Prompts.h"
#include "platform/ReplaceFile.h"
#include "ui/DialogFolders.h"

#include <QApplication>
#include <QString>
#include <cmath>
#include <filesystem>

namespace wabrin {
namespace {

// Accepts surrounding blanks and a comma as the decimal mark, so " 150,5 " gives 150.5. Text that
// does not parse, and infinite or NaN results, give nothing.
std::optional<double> Number(const std::string& text) {
    bool bNumber = false;
    const double value =
        QString::fromStdString(text).trimmed().replace(u',', u'.').toDouble(&bNumber);
    return bNumber && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The page of a PDF of several pages; nothing when cancelled or not a page.
std::optional<int> AskForPage(const std::string& strPlan, int nPages) {
    // A one-page PDF is not asked about.
    if (nPages == 1)
        return 1;
    const std::string range = "1 to " + std::to_string(nPages);
    const std::optional<InputAnswer> answer = Prompts().Input(
        {"Import Plan", "Page of '" + FileName(strPlan) + "' to import (" + range + "):", "1", {}});
    if (!answer)
        return std::nullopt;
    const std::optional<double> page = Number(answer->strText);
    // Rejects fractions and out-of-range pages: "2.5" fails because its floor is 2, while "3,0" is
    // accepted as page 3.
    if (!page || *page != std::floor(*page) || *page < 1 || *page > nPages) {
        Prompts().MessageBox("The page must be a whole number from " + range + ".", MsgButtons::Ok);
        return std::nullopt;
    }
    return static_cast<int>(*page);
}

std::optional<double> AskForResolution(int nPage, double defaultDpi) {
    char text[32];
    // %g gives the shortest form, such as "300" rather than "300.000000", and the same text is the
    // prompt's default answer.
    std::snprintf(text, sizeof text, "%g", defaultDpi);
    const std::optional<InputAnswer> answer =
        Prompts().Input({"Import Plan",
                         "Resolution of page " + std::to_string(nPage) + " in dots per inch (" +
                             text + " gives about 4000 pixels on the long side):",
                         text,
                         {}});
    if (!answer)
        return std::nullopt;
    const std::optional<double> dpi = Number(answer->strText);
    // Any positive value passes; there is no upper limit.
    if (!dpi || *dpi <= 0) {
        Prompts().MessageBox("The resolution must be a number of dots per inch above 0.",
                             MsgButtons::Ok);
        return std::nullopt;
    }
    return dpi;
}

} // namespace

std::optional<ImportedPlan> OnImportPlan(const std::string& strFolder) {
    FileDialogRequest request;
    request.nFlags = kOfnHideReadOnly | kOfnFileMustExist;
    const std::optional<std::string> plan = AskForFile(FileKind::Plan, request, strFolder);
    if (!plan)
        return std::nullopt;
    const Result<PlanFacts> facts = ExaminePlan(*plan);
    if (!facts) {
        ShowFailure(facts.error());
        return std::nullopt;
    }
    PlanChoice choice;
    if (facts->kind == PlanKind::Pdf) {
        const std::optional<int> page = AskForPage(*plan, facts->nPages);
        if (!page)
            return std::nullopt;
        choice.nPage = *page;
        // Examines the plan again for the chosen page, whose facts supply that page's default
        // resolution.
        const Result<PlanFacts> pageFacts = ExaminePlan(*plan, choice.nPage);
        if (!pageFacts) {
            ShowFailure(pageFacts.error());
            return std::nullopt;
        }
        choice.dpi = AskForResolution(choice.nPage, pageFacts->defaultDpi);
        if (!choice.dpi)
            return std::nullopt;
    }
    const std::string projection = ProjectionPathFor(*plan);
    std::error_code ec;
    // With the error_code overload, a failed check counts as not existing and no question is
    // asked. Answering No ends the import before anything is made.
    if (std::filesystem::exists(projection, ec) &&
        Prompts().MessageBox("'" + FileName(projection) + "' exists. Replace it?",
                             MsgButtons::YesNo) != MsgResult::Yes)
        return std::nullopt;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<MadeProjection> made = MakePlanProjection(*plan, choice);
    // A failed make becomes a Status carrying its error, so a single failure path below reports
    // either step.
    const Status written = made ? ReplaceFileWith(projection, made->file) : Status(made.error());
    // Restored before any failure is shown, so the message box does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!written) {
        ShowFailure(written.error());
        return std::nullopt;
    }
    return ImportedPlan{*plan, projection};
}

} // namespace wabrin
