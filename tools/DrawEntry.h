// The one entry of wabrin-tool's drawing module (wabrin-tool-draw.so beside the
// executable): runs FAMILY ("map", "report" or "projection make") on the arguments after
// it and returns the exit status.
#pragma once

extern "C" {
using WabrinToolDrawEntry = int (*)(const char* family, int argc, char** argv);
int wabrin_tool_draw(const char* family, int argc, char** argv);
}

#define WABRIN_TOOL_DRAW_ENTRY "wabrin_tool_draw"
