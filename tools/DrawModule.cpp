// wabrin-tool's drawing module: the commands that need Qt (map, report, projection make),
// loaded by the executable only when one of them runs.
#include "DrawEntry.h"
#include "ToolCommands.h"

#include "platform/Prompts.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int wabrin_tool_draw(const char* family, int argc,
                                                                       char** argv) {
    using namespace wabrin::tool;
    // The module holds its own copy of the collector's libraries: their messages, too,
    // carry the tool's name.
    wabrin::SetConsoleProgramName("wabrin-tool");
    // And Qt's own warnings (fonts, the runtime folder) carry the tool's name too.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        std::fprintf(stderr, "wabrin-tool: %s\n", text.toLocal8Bit().constData());
    });
    if (!std::strcmp(family, "map"))
        return RunMap(argc, argv);
    if (!std::strcmp(family, "report"))
        return RunReport(argc, argv);
    if (!std::strcmp(family, "sim truth"))
        return RunSimTruth(argc, argv);
    // The arguments after "make", checked by the executable.
    if (!std::strcmp(family, "projection make")) {
        ProjectionMakeArgs args;
        const std::string problem = ParseProjectionMake(argc, argv, args);
        return problem.empty() ? MakeProjection(args) : Fail(problem);
    }
    return Fail(std::string("the drawing module has no command '") + family + "'");
}
