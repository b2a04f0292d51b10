// The folder each kind of file dialog starts in: the one the surveyor last chose a file
// of that kind in, kept in the profile, else the given default.
#pragma once

#include "platform/Prompts.h"

#include <optional>
#include <string>

namespace wabrin {

enum class FileKind { Projection, Data, Snapshot, SiteProject, Plan };

// The folder last used for kind while it still exists, else strDefault.
std::string StartFolder(FileKind kind, const std::string& strDefault);
// Keeps the folder of strPath as the last folder of kind.
void RememberFolder(FileKind kind, const std::string& strPath);

// The file dialog's filter and default extension of kind.
const char* FileFilter(FileKind kind);
const char* DefaultExtension(FileKind kind);
// Asks for a file of kind with request (its filter and default extension filled in from
// kind), starting in the folder last used for kind, else strDefault; remembers the
// folder of the file chosen. Nothing when the surveyor cancels.
std::optional<std::string> AskForFile(FileKind kind, FileDialogRequest request,
                                      const std::string& strDefault);

} // namespace wabrin
