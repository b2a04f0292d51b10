// The folder each kind of file dialog starts in: the one the surveyor last chose a file
// of that kind in, kept in the profile, else the given default.
#pragma once

#include <string>

namespace wabrin {

enum class FileKind { Projection, Data, Snapshot, SiteProject };

// The folder last used for kind while it still exists, else strDefault.
std::string StartFolder(FileKind kind, const std::string& strDefault);
// Keeps the folder of strPath as the last folder of kind.
void RememberFolder(FileKind kind, const std::string& strPath);

} // namespace wabrin
