/*
 * Exports a site project's report to a PDF. OnExportReport settles the project and the PDF path
 * through file dialogs, builds the report options from the map settings and hands them to
 * WriteReportBehindProgress. That runs WriteSiteReport on a worker thread while a nested event
 * loop keeps the UI handling events behind a modal progress dialog; the worker reports progress
 * and ends the loop through queued calls, and a shared flag carries Cancel to it.
 */
#include "ui/ReportCommand.h"

#include "link/ChannelTable.h"
#include "platform/Prompts.h"
#include "report/Report.h"
#include "site/SiteProject.h"
#include "ui/ChannelsWindow.h"
#include "ui/DialogFolders.h"
#include "session/WorkGate.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QProgressDialog>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace wabrin {
namespace {

// Passed by each report thread before it starts; SetReportGate sets what it runs.
CWorkGate g_gate;

// Runs the report on a thread of its own while the UI thread goes on handling events
// behind a modal progress dialog; Stopped when the surveyor cancelled it.
Result<ReportEnd> WriteReportBehindProgress(const std::string& project,
                                            const ReportOptions& options, const std::string& pdf,
                                            QWidget* pParent) {
    int nSteps = 1;
    // A project that cannot be read here, or one with no steps, still gets a range of 0 to 1, so
    // the dialog never has a range of 0 to 0.
    if (Result<SiteProject> read = ReadSiteProject(project); read)
        nSteps = std::max(1, ReportSteps(read.value()));
    QProgressDialog progress(QStringLiteral("Writing the report..."), QStringLiteral("Cancel"), 0,
                             nSteps, pParent);
    progress.setWindowTitle(QStringLiteral("Export Report"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    std::atomic<bool> bCancelled{false};
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { bCancelled = true; });

    QEventLoop loop;
    Result<ReportEnd> written = ReportEnd::Stopped;
    ReportRun run;
    // Called on the worker: the dialog is updated through a queued call on the UI thread, and the
    // return value is true until Cancel has been pressed.
    run.progress = [&](int done, int) {
        QMetaObject::invokeMethod(&progress, [&progress, done] { progress.setValue(done); },
                                  Qt::QueuedConnection);
        return !bCancelled.load();
    };
    std::thread worker([&] {
        g_gate.Pass();
        // Cancel pressed before the gate lets go skips the report, leaving the result Stopped.
        if (!bCancelled)
            written = WriteSiteReport(project, options, pdf, run);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop ends only on the worker's queued quit, so join waits at most for the thread to
    // finish, and written is read only after it.
    worker.join();
    return written;
}

} // namespace

void SetReportGate(std::function<void()> gate) {
    g_gate.Set(std::move(gate));
}

std::optional<std::string> OnExportReport(const std::string& strFolder, const MapSettings& map,
                                          QWidget* pParent, const std::string& strProject) {
    std::optional<std::string> project;
    if (!strProject.empty()) {
        project = strProject; // the one open: the surveyor has chosen it already
    } else {
        FileDialogRequest open;
        open.strTitle = "Export Report: Choose the Site Project";
        project = AskForFile(FileKind::SiteProject, open, strFolder);
    }
    if (!project)
        return std::nullopt;
    FileDialogRequest save;
    save.strTitle = "Export Report: Save the PDF As";
    save.bSave = true;
    save.strDefaultExt = "pdf";
    // Example: a project named Office suggests Office-report.pdf in the project's folder.
    save.strInitialName = std::filesystem::path(*project).stem().string() + "-report.pdf";
    save.strFilter = "PDF Documents (*.pdf)|*.pdf|All Files (*.*)|*.*||";
    save.strInitialDir = std::filesystem::path(*project).parent_path().string();
    const std::optional<std::string> pdf = Prompts().FileDialog(save);
    if (!pdf)
        return std::nullopt;
    ReportOptions options;
    options.map = map;
    options.channelOf = [](std::uint32_t frequency) { return int(ChannelNumberOf(frequency)); };
    options.advice = CChannelsWindow::StoredAdviceOptions(options.map.threshold);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const Result<ReportEnd> written = WriteReportBehindProgress(*project, options, *pdf, pParent);
    QApplication::restoreOverrideCursor();
    if (!written)
        ShowFailure(written.error());
    // A failure is shown once here; a cancelled report returns nothing without a message.
    if (!written || written.value() == ReportEnd::Stopped)
        return std::nullopt;
    return pdf;
}

} // namespace wabrin
