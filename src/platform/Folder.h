// Durability of a file's name: a file just created (or renamed into place) survives a
// power cut only once the folder that names it has been flushed too.
#pragma once

#include "platform/Result.h"

#include <string>

namespace wabrin {

// Flushes the folder that holds path ("." for a bare name) to stable storage. File
// systems that cannot flush a folder (EINVAL) count as flushed.
Status SyncFolderOf(const std::string& path);

} // namespace wabrin
