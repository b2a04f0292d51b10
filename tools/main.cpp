// wabrin-tool: the command-line companion of the collector. Each command family
// (board, survey, projection, map, report, sim, site) lives in a file of its own and
// registers here.
// The executable links no Qt: the commands that draw (map, report, projection make) run
// in the drawing module, which DrawingModule loads only for them.
#include "ToolCommands.h"

#include "platform/Prompts.h"
#include "platform/Signals.h"

#include <string>
#include <string_view>

namespace {

using namespace wabrin::tool;

struct Family {
    std::string_view name;
    std::string_view summary;
    int (*run)(int argc, char** argv); // the arguments after the family's name
};

constexpr Family kFamilies[] = {
    {"board", "talk to a receiver board (probe, record, simulate)", RunBoard},
    {"survey", "read survey data files (info, export, stats, channels)", RunSurvey},
    {"projection", "read and make projection files (info, decode, make)", RunProjection},
    {"map", "draw the coverage map of a survey, or compare two surveys", RunMapFamily},
    {"report", "the PDF report of a site project", RunReportFamily},
    {"sim", "a simulated site's true map (truth)", RunSim},
    {"site", "a site project's details, requirement and notes for its report", RunSite},
};

std::string Usage() {
    std::string usage = "usage: wabrin-tool <family> <command> [options]\n"
                        "       wabrin-tool --help | --version\n"
                        "\n"
                        "families:\n";
    for (const Family& family : kFamilies) {
        std::string line = "  " + std::string(family.name);
        line.resize(14, ' ');
        usage += line + std::string(family.summary) + "\n";
    }
    return usage + "\n"
                   "'wabrin-tool <family> --help' lists a family's commands, and\n"
                   "'wabrin-tool <family> <command> --help' describes a command.\n"
                   "Exit status: 0 success, 1 failure, 2 usage error.\n";
}

} // namespace

int main(int argc, char** argv) {
    wabrin::IgnoreFileSizeSignal();
    // Messages of the collector's own code, printed when it runs in the tool.
    wabrin::SetConsoleProgramName("wabrin-tool");
    const std::string usage = Usage();
    if (argc < 2)
        return UsageError("no family given", usage.c_str());
    const std::string name = argv[1];
    if (name == "--help" || name == "-h")
        return Help(usage.c_str());
    if (name == "--version")
        return Help("wabrin-tool " WABRIN_VERSION "\n");
    for (const Family& family : kFamilies)
        if (name == family.name)
            return family.run(argc - 2, argv + 2);
    if (name.size() > 1 && name[0] == '-')
        return UsageError("unknown option '" + name + "'", usage.c_str());
    return UsageError("unknown family '" + name + "'", usage.c_str());
}
