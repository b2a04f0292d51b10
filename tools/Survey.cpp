// wabrin-tool survey: the summary and the export of a survey data file. The file is
// opened read-only and checked as the collector checks it; an invalid file gets the
// collector's own message on stderr and a non-zero exit status.
#include "SurveyReport.h"
#include "SurveyStats.h"
#include "ToolCommands.h"

#include "platform/FileError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace wabrin::tool {
namespace {

void PrintSurveyUsage(std::FILE* out) {
    std::fputs("usage: wabrin-tool survey info FILE.wsd [--json]\n"
               "       wabrin-tool survey export FILE.wsd [--format csv|json] [-o OUT]\n"
               "       wabrin-tool survey stats FILE.wsd [--channel N | --band 2.4|5]\n"
               "                  [--threshold DBM] [--format csv|json] [-o OUT]\n"
               "       wabrin-tool survey channels FILE.wsd [--threshold DBM] [--format text|json]\n"
               "\n"
               "info    the file name, length and point count, then one line per point\n"
               "        (index, x, y, peak power, channels x records, time stored, deleted);\n"
               "        --json prints the points as the collector holds them (maxPower in\n"
               "        1/16 dBm)\n"
               "export  one row per scan record, CSV with a header line (default) or JSON,\n"
               "        to OUT or standard output\n"
               "stats   one row per point and swept channel with its statistics\n"
               "channels  every channel over the survey, and which channels to use\n"
               "('wabrin-tool survey stats --help' says more)\n",
               out);
}

int Usage(const char* problem) {
    std::fprintf(stderr, "wabrin-tool survey: %s\n", problem);
    PrintSurveyUsage(stderr);
    return 2;
}

struct Options {
    std::string strCommand;
    std::string strFile;
    bool bJson = false;
    ExportFormat format = ExportFormat::Csv;
    std::string strOut;
};

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, Options& options) {
    options.strCommand = argv[0];
    const bool bExport = options.strCommand == "export";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else if (options.strFile.empty()) {
            options.strFile = arg;
        } else {
            return "one survey data file only";
        }
    }
    if (options.strFile.empty())
        return "no survey data file given";
    return {};
}

} // namespace

int RunSurvey(int argc, char** argv) {
    if (argc < 1 || !std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h")) {
        PrintSurveyUsage(argc < 1 ? stderr : stdout);
        return argc < 1 ? 2 : 0;
    }
    if (!std::strcmp(argv[0], "stats"))
        return RunSurveyStats(argc, argv);
    if (!std::strcmp(argv[0], "channels"))
        return RunSurveyChannels(argc, argv);
    if (std::strcmp(argv[0], "info") && std::strcmp(argv[0], "export"))
        return Usage((std::string("unknown command '") + argv[0] + "'").c_str());
    Options options;
    const std::string problem = Parse(argc, argv, options);
    if (!problem.empty())
        return Usage(problem.c_str());

    // Messages reach stderr through the default prompts.
    CSurveyFile file(options.strFile);
    SurveyLayout layout;
    if (!file.Open(SurveyOpenMode::Read) || !file.ReadLayout(layout))
        return 1;
    if (options.strCommand == "info")
        return WriteSurveyInfo(file, layout, options.bJson, stdout) ? 0 : 1;

    std::FILE* out = stdout;
    if (!options.strOut.empty()) {
        out = std::fopen(options.strOut.c_str(), "wb");
        if (!out) {
            std::fprintf(stderr, "wabrin-tool: %s\n",
                         FileErrorText("create", options.strOut, errno).c_str());
            return 1;
        }
    }
    const std::string outName = options.strOut.empty() ? "standard output" : options.strOut;
    bool bOk = WriteSurveyExport(file, layout, options.format, out, outName);
    if (out != stdout && std::fclose(out) != 0 && bOk) {
        std::fprintf(stderr, "wabrin-tool: %s\n", FileErrorText("write", outName, errno).c_str());
        bOk = false;
    }
    return bOk ? 0 : 1;
}

} // namespace wabrin::tool
