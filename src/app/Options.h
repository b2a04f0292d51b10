// The collector's command-line options, in place of registry settings:
// --port DEV, --simulate, --help, --version, and the files to open.
#pragma once

#include <string>
#include <vector>

namespace wabrin {

struct AppOptions {
    std::string strPort;    // --port DEV: the board's serial device, over any stored setting
    bool bSimulate = false; // --simulate: the simulated board on a pseudo-terminal
    std::string strSite;    // --site SITE.json: the simulated board measures this site
    bool bHelp = false;
    bool bVersion = false;
    std::vector<std::string> files; // projections, data files or site projects to open
    std::string strError;           // set when the arguments cannot be understood
};

// args without the program name.
AppOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();
std::string VersionText();

} // namespace wabrin
