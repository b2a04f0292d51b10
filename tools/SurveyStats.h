// wabrin-tool survey stats and survey channels: per-point, per-channel statistics of a
// survey data file and the channel advice, computed in one streaming pass.
#pragma once

namespace wabrin::tool {

// argv[0] is "stats" or "channels"; the exit status as the other commands.
int RunSurveyStats(int argc, char** argv);
int RunSurveyChannels(int argc, char** argv);

} // namespace wabrin::tool
