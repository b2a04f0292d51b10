// The command families of wabrin-tool. Each gets the arguments after its name and
// returns the exit status (0 success, 1 failure, 2 usage error).
#pragma once

namespace wabrin::tool {

int RunBoard(int argc, char** argv);
int RunSurvey(int argc, char** argv);
int RunProjection(int argc, char** argv);
int RunMap(int argc, char** argv); // a single command: wabrin-tool map SURVEY.wsd ...

} // namespace wabrin::tool
