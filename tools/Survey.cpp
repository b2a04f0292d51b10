// wabrin-tool survey: the summary and the export of a survey data file. The file is
// opened read-only and checked as the collector checks it; an invalid file gets the
// collector's own message on stderr and a non-zero exit status.
#include "SurveyReport.h"
#include "SurveyStats.h"
#include "ToolCommands.h"

#include "platform/FileError.h"
#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace wabrin::tool {
namespace {

// Printed for 'survey --help' and when the command is missing or unknown. info and export have
// their own texts below.
constexpr const char* kSurveyHelp =
    "usage: wabrin-tool survey <command> ...\n"
    "\n"
    "commands:\n"
    "  info      the points of a survey data file\n"
    "  export    the scan records of a survey data file as CSV or JSON\n"
    "  stats     one row per point and swept channel with its statistics\n"
    "  channels  every channel over the survey, and which channels to use\n"
    "\n"
    "'wabrin-tool survey <command> --help' describes a command.\n";

constexpr const char* kInfoHelp =
    "usage: wabrin-tool survey info FILE.wsd [--json]\n"
    "\n"
    "Prints the file name, length and point count, then one line per point (index, x,\n"
    "y, peak power, channels x records, time stored, deleted). --json prints the points\n"
    "as the collector holds them (maxPower in 1/16 dBm). The file is only read.\n";

constexpr const char* kExportHelp =
    "usage: wabrin-tool survey export FILE.wsd [--format csv|json] [-o OUT]\n"
    "\n"
    "One row per scan record, CSV with a header line (default) or JSON, to OUT or\n"
    "standard output. The survey data file is only read.\n";

// The parsed command line for info and export. Only info reads bJson; only export reads format and
// strOut.
struct Options {
    std::string strCommand;
    std::string strFile;
    bool bJson = false;
    ExportFormat format = ExportFormat::Csv;
    std::string strOut;
};

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, Options& options) {
    // argv[0] is the command, and it decides which options are known; the loop starts after it.
    options.strCommand = argv[0];
    const bool bExport = options.strCommand == "export";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --json is known only to info, and --format and -o only to export. Anything else,
        // including an option of the other command, goes to TakeSurveyFile, whose message names
        // the command.
        if (arg == "--json" && !bExport) {
            options.bJson = true;
        } else if (arg == "--format" && bExport) {
            if (++i == argc)
                return "--format needs csv or json";
            const std::string value = argv[i];
            if (value == "csv")
                options.format = ExportFormat::Csv;
            else if (value == "json")
                options.format = ExportFormat::Json;
            else
                return "unknown format '" + value + "' (csv or json)";
        } else if (arg == "-o" && bExport) {
            if (++i == argc)
                return "-o needs a file name";
            options.strOut = argv[i];
        } else if (std::string problem =
                       TakeSurveyFile(arg, options.strFile, " for survey " + options.strCommand);
                   !problem.empty()) {
            return problem;
        }
    }
    if (options.strFile.empty())
        return "no survey data file given";
    return {};
}

} // namespace

int RunSurvey(int argc, char** argv) {
    if (argc < 1)
        return UsageError("survey needs a command", kSurveyHelp);
    const std::string command = argv[0];
    if (command == "--help" || command == "-h")
        return Help(kSurveyHelp);
    // stats and channels get the whole argument list, command name included, and do their own
    // parsing.
    if (command == "stats")
        return RunSurveyStats(argc, argv);
    if (command == "channels")
        return RunSurveyChannels(argc, argv);
    if (command != "info" && command != "export")
        return UsageError("unknown survey command '" + command + "'", kSurveyHelp);
    // info and export share one parser, and the help text follows whichever command was given.
    const char* help = command == "info" ? kInfoHelp : kExportHelp;
    if (WantsHelp(argc - 1, argv + 1))
        return Help(help);
    Options options;
    const std::string problem = Parse(argc, argv, options);
    if (!problem.empty())
        return UsageError(problem, help);

    // Opening for reading also fills layout. Both info and export read through file and layout.
    CSurveyFile file(options.strFile);
    SurveyLayout layout;
    if (Status opened = file.OpenForReading(layout); !opened)
        return Fail(opened.error());
    if (options.strCommand == "info") {
        const Status written = WriteSurveyInfo(file, layout, options.bJson, stdout, "standard output");
        return written ? 0 : Fail(written.error());
    }

    // Export writes to standard output unless -o is given. With -o it writes to a replacement
    // file, which takes the output's name only on Commit.
    std::FILE* out = stdout;
    CFileReplacement replacement(options.strOut);
    if (!options.strOut.empty()) {
        if (Status begun = replacement.Begin(); !begun)
            return Fail(begun.error());
        // errno is read right after Stream returns null, before any other call could change it.
        if (!(out = replacement.Stream()))
            return Fail(FileErrorText("write", options.strOut, errno));
    }
    const std::string outName = options.strOut.empty() ? "standard output" : options.strOut;
    if (const Status written = WriteSurveyExport(file, layout, options.format, out, outName);
        !written)
        return Fail(written.error()); // the new file goes, the old output stays whole
    // Commit only for a file: with no -o, replacement was never begun and out is still stdout.
    if (out != stdout) {
        if (Status committed = replacement.Commit(); !committed)
            return Fail(committed.error());
    }
    return 0;
}

} // namespace wabrin::tool
