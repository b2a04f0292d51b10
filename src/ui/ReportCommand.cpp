#include "ui/ReportCommand.h"

#include "link/ChannelTable.h"
#include "platform/Prompts.h"
#include "report/Report.h"
#include "ui/ChannelsWindow.h"
#include "ui/DialogFolders.h"

#include <QApplication>
#include <QCursor>
#include <filesystem>

namespace wabrin {

bool OnExportReport(const std::string& strFolder, const MapSettings& map) {
    FileDialogRequest open;
    open.strTitle = "Export Report: Choose the Site Project";
    const std::optional<std::string> project = AskForFile(FileKind::SiteProject, open, strFolder);
    if (!project)
        return false;
    FileDialogRequest save;
    save.strTitle = "Export Report: Save the PDF As";
    save.bSave = true;
    save.strDefaultExt = "pdf";
    save.strInitialName = std::filesystem::path(*project).stem().string() + "-report.pdf";
    save.strFilter = "PDF Documents (*.pdf)|*.pdf|All Files (*.*)|*.*||";
    save.strInitialDir = std::filesystem::path(*project).parent_path().string();
    const std::optional<std::string> pdf = Prompts().FileDialog(save);
    if (!pdf)
        return false;
    ReportOptions options;
    options.map = map;
    options.channelOf = [](std::uint32_t frequency) { return int(ChannelNumberOf(frequency)); };
    options.advice = CChannelsWindow::StoredAdviceOptions(options.map.threshold);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool bDone = WriteSiteReport(*project, options, *pdf);
    QApplication::restoreOverrideCursor();
    return bDone;
}

} // namespace wabrin
