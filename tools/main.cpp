// wabrin-tool: the command-line companion of the collector. Each command family
// (board, survey, projection, map, report) lives in a file of its own and registers here.
// The executable links no Qt: the commands that draw (map, report, projection make) run
// in the drawing module, which RunDrawing loads only for them.
#include "ToolCommands.h"

#include "platform/Prompts.h"
#include "platform/Signals.h"

#include <string>

namespace {

constexpr const char* kUsage =
    "usage: wabrin-tool <family> <command> [options]\n"
    "       wabrin-tool --help | --version\n"
    "\n"
    "families:\n"
    "  board       talk to a receiver board (probe, record, simulate)\n"
    "  survey      read survey data files (info, export, stats, channels)\n"
    "  projection  read and make projection files (info, decode, make)\n"
    "  map         draw the coverage map of a survey, or compare two surveys\n"
    "  report      the PDF report of a site project\n"
    "  sim         a simulated site's true map (truth)\n"
    "\n"
    "'wabrin-tool <family> --help' lists a family's commands, and\n"
    "'wabrin-tool <family> <command> --help' describes a command.\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

} // namespace

int main(int argc, char** argv) {
    using namespace wabrin::tool;
    wabrin::IgnoreFileSizeSignal();
    // Messages of the collector's own code, printed when it runs in the tool.
    wabrin::SetConsoleProgramName("wabrin-tool");
    if (argc < 2)
        return UsageError("no family given", kUsage);
    const std::string family = argv[1];
    if (family == "--help" || family == "-h")
        return Help(kUsage);
    if (family == "--version")
        return Help("wabrin-tool " WABRIN_VERSION "\n");
    if (family == "board")
        return RunBoard(argc - 2, argv + 2);
    if (family == "survey")
        return RunSurvey(argc - 2, argv + 2);
    if (family == "projection")
        return RunProjection(argc - 2, argv + 2);
    if (family == "sim")
        return RunSim(argc - 2, argv + 2);
    if (family == "map")
        return RunDrawing("map", argc - 2, argv + 2);
    if (family == "report")
        return RunDrawing("report", argc - 2, argv + 2);
    if (family.size() > 1 && family[0] == '-')
        return UsageError("unknown option '" + family + "'", kUsage);
    return UsageError("unknown family '" + family + "'", kUsage);
}
