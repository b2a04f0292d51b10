// The files named on the command line, opened on the site view as if chosen in the
// Open Projection and Open Data File dialogs.
#pragma once

#include <string>
#include <vector>

namespace wabrin {

class CCollectorSession;

// Each file by its extension: .qpf a projection, .wsd a data file (created when it does
// not exist), .wabrin a site project (as File > Open Site Project: its first floor's
// projection and survey).
// A file that cannot be used gets its message; the others are still opened.
void OpenFileArguments(CCollectorSession& session, const std::vector<std::string>& files);

} // namespace wabrin
