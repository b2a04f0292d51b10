// Loads wabrin-tool's drawing module from the executable's own folder (a build) or, where
// it is not there, from the installed programs' private folder relative to it; never from
// a path the environment, the arguments or the working directory could choose.
#include "DrawEntry.h"
#include "ToolCommands.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace wabrin::tool {

Result<const DrawCommands*> DrawingModule() {
    static const DrawCommands* s_pCommands = nullptr;
    if (s_pCommands)
        return s_pCommands;
    auto cannot = [](const std::string& reason) {
        return Failure{{}, {}, 0, "cannot load the drawing module" + reason};
    };
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof exe) {
        const int err = n < 0 ? errno : ENAMETOOLONG;
        return cannot(": cannot read /proc/self/exe: " + std::string(std::strerror(err)));
    }
    std::string folder(exe, static_cast<std::size_t>(n));
    folder.erase(folder.rfind('/') + 1);
    std::string path = folder + WABRIN_TOOL_DRAW_MODULE;
    const std::string installed =
        folder + WABRIN_TOOL_DRAW_RELATIVE_DIR "/" WABRIN_TOOL_DRAW_MODULE;
    if (access(path.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0)
        path = installed;
    // Not closed: the module's Qt lives until the process ends.
    void* pModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* pEntry = pModule ? dlsym(pModule, WABRIN_TOOL_DRAW_ENTRY) : nullptr;
    if (!pEntry) {
        const char* pReason = dlerror();
        return cannot(" " + path + ": " +
                      (pReason ? pReason : "no entry " WABRIN_TOOL_DRAW_ENTRY));
    }
    s_pCommands = reinterpret_cast<WabrinToolDrawTable>(pEntry)();
    return s_pCommands;
}

int RunMapFamily(int argc, char** argv) {
    const Result<const DrawCommands*> module = DrawingModule();
    return module ? module.value()->map(argc, argv) : Fail(module.error());
}

int RunReportFamily(int argc, char** argv) {
    const Result<const DrawCommands*> module = DrawingModule();
    return module ? module.value()->report(argc, argv) : Fail(module.error());
}

} // namespace wabrin::tool
