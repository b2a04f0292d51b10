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
    }
    return "Folder";
}

} // namespace

std::string StartFolder(FileKind kind, const std::string& strDefault) {
    const std::string strFolder = Profile().GetProfileString(kSection, Entry(kind), "");
    std::error_code ec;
    if (!strFolder.empty() && std::filesystem::is_directory(strFolder, ec))
        return strFolder;
    return strDefault;
}

void RememberFolder(FileKind kind, const std::string& strPath) {
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(strPath), ec).parent_path();
    if (!ec && !folder.empty())
        Profile().WriteProfileString(kSection, Entry(kind), folder.string());
}

} // namespace wabrin
