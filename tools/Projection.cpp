// Placeholder for the projection commands; replaced by their implementation.
#include "ToolCommands.h"

#include <cstdio>

namespace wabrin::tool {

int RunProjection(int, char**) {
    std::fputs("wabrin-tool: the projection commands are not built yet\n", stderr);
    return 1;
}

} // namespace wabrin::tool
