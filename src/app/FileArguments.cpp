#include "app/FileArguments.h"

#include "platform/Prompts.h"
#include "site/SiteProject.h"
#include "ui/SiteView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace wabrin {
namespace {

std::string LowerExtension(const std::string& strPath) {
    std::string ext = std::filesystem::path(strPath).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

void OpenDataFileArgument(CSiteView& view, const std::string& strPath) {
    std::error_code ec;
    view.OpenDataFile(strPath, std::filesystem::exists(strPath, ec));
}

} // namespace

void OpenFileArguments(CSiteView& view, const std::vector<std::string>& files) {
    for (const std::string& strPath : files) {
        const std::string ext = LowerExtension(strPath);
        if (ext == ".qpf")
            view.OpenProjection(strPath);
        else if (ext == ".wsd")
            OpenDataFileArgument(view, strPath);
        else if (ext == kSiteProjectExtension)
            view.OpenSiteProject(strPath);
        else
            ShowFailure(Refusal("open", strPath,
                                "it is not a projection (.qpf), a data file (.wsd) "
                                "or a site project (.wabrin)"));
    }
}

} // namespace wabrin
