// Placeholder for the survey commands; replaced by their implementation.
#include "ToolCommands.h"

#include <cstdio>

namespace wabrin::tool {

int RunSurvey(int, char**) {
    std::fputs("wabrin-tool: the survey commands are not built yet\n", stderr);
    return 1;
}

} // namespace wabrin::tool
