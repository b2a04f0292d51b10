/*
 * Opens each file named on the command line according to its lowercased extension, handing
 * projections and data files to the session's survey and site projects to its site. Any other file
 * is reported and the loop goes on to the next one.
 */
#include "app/FileArguments.h"

#include "platform/Prompts.h"
#include "session/CollectorSession.h"
#include "site/SiteProject.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace wabrin {
namespace {

// Lowercased so that "Plan.QPF" matches ".qpf"; a name with no extension gives an empty string and
// falls through to the refusal.
std::string LowerExtension(const std::string& strPath) {
    std::string ext = std::filesystem::path(strPath).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

void OpenDataFileArgument(CSurveySession& survey, const std::string& strPath) {
    std::error_code ec;
    // The error_code form of exists does not throw; a path it cannot check counts as missing, so
    // the data file is opened as a new one.
    survey.OpenDataFile(strPath, std::filesystem::exists(strPath, ec));
}

} // namespace

void OpenFileArguments(CCollectorSession& session, const std::vector<std::string>& files) {
    for (const std::string& strPath : files) {
        const std::string ext = LowerExtension(strPath);
        if (ext == ".qpf")
            session.Survey().OpenProjection(strPath);
        else if (ext == ".wsd")
            OpenDataFileArgument(session.Survey(), strPath);
        else if (ext == kSiteProjectExtension)
            session.Site().OpenSiteProject(strPath);
        else
            ShowFailure(Refusal("open", strPath,
                                "it is not a projection (.qpf), a data file (.wsd) "
                                "or a site project (.wabrin)"));
    }
}

} // namespace wabrin
