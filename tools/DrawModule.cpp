// wabrin-tool's drawing module: the commands that need Qt (map, report, projection make,
// sim truth), loaded by the executable only when one of them runs.
#include "DrawEntry.h"
#include "ToolCommands.h"

#include "platform/Prompts.h"

#include <QString>
#include <QtGlobal>

extern "C" __attribute__((visibility("default"))) const wabrin::tool::DrawCommands*
wabrin_tool_draw_commands() {
    using namespace wabrin::tool;
    // The module holds its own copy of the collector's libraries: their messages, too,
    // carry the tool's name.
    wabrin::SetConsoleProgramName("wabrin-tool");
    // And Qt's own warnings (fonts, the runtime folder) carry the tool's name too.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        Warn(text.toStdString());
    });
    static constexpr DrawCommands kCommands = {RunMap, RunReport, RunSimTruth, MakeProjection};
    return &kCommands;
}
