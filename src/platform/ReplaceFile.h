// Writing a file by replacing it: the bytes go to a new file in the same folder, which is
// then renamed over the target and the folder flushed. An existing file or link at the
// target is never opened, so a link cannot redirect the write, and readers see the old
// file or the new one, never a half-written one.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <span>
#include <string>

namespace wabrin {

// Replaces strPath with bytes. A failure names strPath with the action "create" or
// "write" and the system's reason, and leaves no new file behind; a folder that cannot
// be flushed after the rename is reported as SyncFolderOf reports it.
Status ReplaceFileWith(const std::string& strPath, std::span<const std::uint8_t> bytes);

} // namespace wabrin
