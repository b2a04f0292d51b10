// The one entry of wabrin-tool's drawing module (wabrin-tool-draw.so beside the
// executable): the table of the commands that draw, each typed as the executable calls
// it. The executable parses what it can check without Qt once and hands it over parsed.
#pragma once

namespace wabrin::tool {

struct ProjectionMakeArgs;

struct DrawCommands {
    int (*map)(int argc, char** argv);      // wabrin-tool map, the arguments after "map"
    int (*report)(int argc, char** argv);   // wabrin-tool report, after "report"
    int (*simTruth)(int argc, char** argv); // wabrin-tool sim truth, after "truth"
    int (*projectionMake)(const ProjectionMakeArgs& args); // checked by the executable
};

} // namespace wabrin::tool

extern "C" {
using WabrinToolDrawTable = const wabrin::tool::DrawCommands* (*)();
const wabrin::tool::DrawCommands* wabrin_tool_draw_commands();
}

#define WABRIN_TOOL_DRAW_ENTRY "wabrin_tool_draw_commands"
