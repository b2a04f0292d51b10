// Placeholder for the board commands; replaced by their implementation.
#include "ToolCommands.h"

#include <cstdio>

namespace wabrin::tool {

int RunBoard(int, char**) {
    std::fputs("wabrin-tool: the board commands are not built yet\n", stderr);
    return 1;
}

} // namespace wabrin::tool
