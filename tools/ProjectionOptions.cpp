// projection make's arguments, read the same way by the executable (to refuse a usage
// error before loading the drawing module) and by the module that makes the projection.
#include "ToolCommands.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace wabrin::tool {

std::string ParseProjectionMake(int argc, char** argv, ProjectionMakeArgs& args) {
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (arg == "--reference") {
            if (!bHasValue || !ParseReference(argv[++i], args.reference))
                return "--reference needs six numbers separated by commas";
        } else if (arg == "--page") {
            const std::optional<double> page = bHasValue ? ParseNumber(argv[++i]) : std::nullopt;
            if (!page || *page < 1 || *page > 1e6 || *page != std::floor(*page))
                return "--page needs a page number from 1";
            args.nPage = static_cast<int>(*page);
        } else if (arg == "--dpi") {
            const std::optional<double> dpi = bHasValue ? ParseNumber(argv[++i]) : std::nullopt;
            if (!dpi || *dpi <= 0)
                return "--dpi needs a resolution in dots per inch above 0";
            args.dpi = *dpi;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + arg + "' for projection make";
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2)
        return "make needs two files";
    args.strPlan = files[0];
    args.strOut = files[1];
    return {};
}

} // namespace wabrin::tool
