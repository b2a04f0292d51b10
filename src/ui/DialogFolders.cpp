/*
 * Stores and reuses one folder per file kind. Entry names each kind's key in the profile's
 * Settings section. StartFolder reads that key and falls back to the caller's default when the
 * folder is missing. AskForFile fills in a request's filter, extension and start folder, then
 * RememberFolder stores the absolute parent folder of the chosen path.
 */
#include "ui/DialogFolders.h"

#include "platform/Profile.h"

#include <filesystem>
#include <system_error>

namespace wabrin {
namespace {

constexpr const char* kSection = "Settings";

const char* Entry(FileKind kind) {
    switch (kind) {
    case FileKind::Projection:
        return "ProjectionFolder";
    case FileKind::Data:
        return "DataFolder";
    case FileKind::Snapshot:
        return "SnapshotFolder";
    case FileKind::SiteProject:
        return "SiteProjectFolder";
    case FileKind::Plan:
        return "PlanFolder";
    }
    // Reached only by a value outside the enum.
    return "Folder";
}

} // namespace

std::string StartFolder(FileKind kind, const std::string& strDefault) {
    const std::string strFolder = Profile().GetProfileString(kSection, Entry(kind), "");
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!strFolder.empty() && std::filesystem::is_directory(strFolder, ec))
        return strFolder;
    return strDefault;
}

const char* FileFilter(FileKind kind) {
    switch (kind) {
    case FileKind::Projection:
        // Each filter lists display-name and pattern pairs separated by '|' and ends with "||".
        return "Projection Files (*.qpf)|*.qpf|All Files (*.*)|*.*||";
    case FileKind::Data:
        return "Data Files (*.wsd)|*.wsd|All Files (*.*)|*.*||";
    case FileKind::Snapshot:
        return "Bitmap File (*.bmp)|*.bmp|JPEG File (*.jpg)|*.jpg||";
    case FileKind::SiteProject:
        return "Site Projects (*.wabrin)|*.wabrin|All Files (*.*)|*.*||";
    case FileKind::Plan:
        return "Floor Plans (*.pdf;*.svg;*.png;*.jpg;*.gif;*.bmp;*.tif;*.webp)|"
               "*.pdf;*.svg;*.svgz;*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.webp|"
               "All Files (*.*)|*.*||";
    }
    // Reached only by a value outside the enum.
    return "All Files (*.*)|*.*||";
}

const char* DefaultExtension(FileKind kind) {
    switch (kind) {
    case FileKind::Projection:
        return "qpf";
    case FileKind::Data:
        return "wsd";
    case FileKind::Snapshot:
        return "bmp";
    case FileKind::SiteProject:
        return "wabrin";
    case FileKind::Plan:
        return ""; // plans come in many kinds: a name is taken as typed
    }
    return "";
}

std::optional<std::string> AskForFile(FileKind kind, FileDialogRequest request,
                                      const std::string& strDefault) {
    // These three fields are overwritten whatever the caller set in them.
    request.strDefaultExt = DefaultExtension(kind);
    request.strFilter = FileFilter(kind);
    request.strInitialDir = StartFolder(kind, strDefault);
    std::optional<std::string> path = Prompts().FileDialog(request);
    // A cancelled dialog returns nothing and stores nothing.
    if (path)
        RememberFolder(kind, *path);
    return path;
}

void RememberFolder(FileKind kind, const std::string& strPath) {
    std::error_code ec;
    // A relative path is resolved against the current directory, e.g. "plans/a.pdf" gives the
    // current directory's plans folder. On an error or an empty parent, nothing is written.
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(strPath), ec).parent_path();
    if (!ec && !folder.empty())
        Profile().WriteProfileString(kSection, Entry(kind), folder.string());
}

} // namespace wabrin
