// The command families of wabrin-tool. Each gets the arguments after its name and
// returns the exit status (0 success, 1 failure, 2 usage error), and they share the
// conventions below: --help anywhere prints the usage on stdout and touches nothing,
// and every message on stderr begins "wabrin-tool: ".
#pragma once

#include "coverage/MapSettings.h"
#include "platform/ParseNumber.h"
#include "platform/Result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wabrin::tool {

int RunBoard(int argc, char** argv);
int RunSurvey(int argc, char** argv);
int RunProjection(int argc, char** argv);
int RunSim(int argc, char** argv);
int RunSite(int argc, char** argv);

// The commands that draw with Qt live in the drawing module, a library loaded beside the
// executable only when one of them runs, so that the other commands start without Qt.
// DrawingModule loads it (once) and gives its table of commands (DrawEntry.h).
struct DrawCommands;
Result<const DrawCommands*> DrawingModule();
// map and report as families of the executable: they load the module and run there; a
// module that cannot be loaded is a failure (1).
int RunMapFamily(int argc, char** argv);
int RunReportFamily(int argc, char** argv);
// In the drawing module:
int RunMap(int argc, char** argv);    // a single command: wabrin-tool map SURVEY.wsd ...
int RunReport(int argc, char** argv); // a single command: wabrin-tool report SITE.wabrin ...
int RunSimTruth(int argc, char** argv); // sim truth, its arguments after the command
// projection make's arguments.
struct ProjectionMakeArgs {
    std::string strPlan; // a PDF, an SVG drawing or a picture
    std::string strOut;
    std::array<double, 6> reference = {};
    int nPage = 1;
    std::optional<double> dpi; // absent: about 4000 pixels on the long side
};
// The arguments after "make" into args; empty text, or what is wrong with them.
std::string ParseProjectionMake(int argc, char** argv, ProjectionMakeArgs& args);
// projection make, its arguments checked (in the drawing module).
int MakeProjection(const ProjectionMakeArgs& args);

// Any --help or -h among the arguments.
bool WantsHelp(int argc, char** argv);
// The help text on stdout; returns 0.
int Help(const char* usage);
// "wabrin-tool: PROBLEM", a blank line and the usage on stderr; returns 2.
int UsageError(const std::string& problem, const char* usage);
// "wabrin-tool: TEXT" on stderr; returns 1.
int Fail(const std::string& text);
// The same for a warning that does not fail the command.
void Warn(const std::string& text);
// The same with the failure's text.
int Fail(const Failure& failure);
// An argument that is none of the command's options: its one survey data file, stored in
// file. Empty text when taken, otherwise what is wrong: "unknown option 'ARG'" and
// optionSuffix for anything else beginning with '-', or a second file.
std::string TakeSurveyFile(const std::string& arg, std::string& file,
                           const std::string& optionSuffix = {});
// --metres-per-pixel S of map and sim truth: the plan's scale into settings, which makes
// their radius and cell metres. Empty text when taken, otherwise what is wrong.
std::string ParsePlanScale(const std::string& value, MapSettings& settings);
// --reference V1,V2,V3,V4,V5,V6 of projection make: false unless exactly six numbers.
bool ParseReference(const char* pText, std::array<double, 6>& values);

} // namespace wabrin::tool
