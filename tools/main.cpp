// wabrin-tool: the command-line companion of the collector. Each command family
// (board, survey, projection, map) lives in a file of its own and registers here.
#include "ToolCommands.h"

#include "platform/Signals.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs("usage: wabrin-tool <family> <command> [options]\n"
               "\n"
               "families:\n"
               "  board       talk to a receiver board (probe, record, simulate)\n"
               "  survey      read survey data files (info, export, stats, channels)\n"
               "  projection  read and make projection files (info, decode, make)\n"
               "  map         draw the coverage map of a survey, or compare two surveys\n"
               "\n"
               "'wabrin-tool <family> --help' lists a family's commands.\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    wabrin::IgnoreFileSizeSignal();
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        PrintUsage(stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string family = argv[1];
    if (family == "board")
        return wabrin::tool::RunBoard(argc - 2, argv + 2);
    if (family == "survey")
        return wabrin::tool::RunSurvey(argc - 2, argv + 2);
    if (family == "projection")
        return wabrin::tool::RunProjection(argc - 2, argv + 2);
    if (family == "map")
        return wabrin::tool::RunMap(argc - 2, argv + 2);
    std::fprintf(stderr, "wabrin-tool: unknown family '%s'\n", family.c_str());
    PrintUsage(stderr);
    return 2;
}
