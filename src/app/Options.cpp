/*
 * Turns the arguments after the program name into an AppOptions in one pass, then checks how the
 * options combine. ParseOptions stops at the first bad argument and returns what it has parsed so
 * far with strError set, so callers must check strError before using any other field. UsageText
 * and VersionText are fixed texts for the caller to print.
 */
#include "app/Options.h"

namespace wabrin {

AppOptions ParseOptions(const std::vector<std::string>& args) {
    AppOptions options;
    bool bFilesOnly = false; // after "--" every argument is a file
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Empty strings, a lone "-" and anything after "--" are kept as file names, so "-" or
        // "--x" after "--" is a file.
        if (bFilesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            bFilesOnly = true;
        } else if (arg == "--simulate") {
            options.bSimulate = true;
        } else if (arg == "--site") {
            // "--site" as the last argument, or followed by an empty string, ends the parse at
            // once with the error.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                options.strError = "--site needs a site file, for example --site sample-site.json";
                return options;
            }
            // The ++i takes the value, so the loop does not see it as a file; a value starting
            // with '-' is still accepted.
            options.strSite = args[++i];
        } else if (arg == "--help" || arg == "-h") {
            options.bHelp = true;
        } else if (arg == "--version") {
            options.bVersion = true;
        } else if (arg == "--port") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                options.strError = "--port needs a device, for example --port /dev/ttyUSB0";
                return options;
            }
            options.strPort = args[++i];
        } else if (arg.rfind("--port=", 0) == 0 && arg.size() > 7) {
            options.strPort = arg.substr(7);
        } else {
            options.strError = "unknown option '" + arg + "'";
            return options;
        }
    }
    // These checks run only after every argument has been read, so the order of the options does
    // not matter. If both apply, the --simulate with --port error is the one reported.
    if (options.bSimulate && !options.strPort.empty())
        options.strError = "--simulate and --port cannot be used together";
    else if (!options.strSite.empty() && !options.bSimulate)
        options.strError = "--site needs --simulate";
    return options;
}

std::string UsageText() {
    return "Usage: wabrin [--port DEV | --simulate [--site SITE.json]] [FILE...]\n"
           "       wabrin --help | --version\n"
           "RF site-survey collector: open a projection, open a data file, tap the plan\n"
           "where you stand; the receiver board sweeps and the point is stored.\n"
           "\n"
           "  FILE         a projection (.qpf), a survey data file (.wsd, created when\n"
           "               missing) or a site project (.wabrin: its first floor's\n"
           "               projection and first survey), opened on the site view\n"
           "  --port DEV   serial device of the receiver board (else the stored setting\n"
           "               Settings/Port, else /dev/ttyUSB0)\n"
           "  --simulate   start a simulated receiver board and connect to it\n"
           "  --site SITE.json  the simulated board measures this simulated site where\n"
           "               the surveyor taps (without it, readings drawn at random)\n"
           "  --help       show this text\n"
           "  --version    show the version\n";
}

std::string VersionText() {
    return "Wabrin Version 1.0\n";
}

} // namespace wabrin
