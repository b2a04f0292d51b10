// wabrin-tool sim: the simulated site's own commands. Truth needs the plan's picture and
// draws, so it runs in the drawing module (SimTruth.cpp).
#include "DrawEntry.h"
#include "SimUsage.h"
#include "ToolCommands.h"

#include <string>

namespace wabrin::tool {

int RunSim(int argc, char** argv) {
    if (argc < 1)
        return UsageError("sim needs a command", kSimHelp);
    const std::string command = argv[0];
    if (command == "--help" || command == "-h")
        return Help(kSimHelp);
    if (command != "truth")
        return UsageError("unknown sim command '" + command + "'", kSimHelp);
    if (WantsHelp(argc - 1, argv + 1))
        return Help(kSimTruthHelp);
    const Result<const DrawCommands*> module = DrawingModule();
    return module ? module.value()->simTruth(argc - 1, argv + 1) : Fail(module.error());
}

} // namespace wabrin::tool
