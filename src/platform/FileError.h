// Texts for failed file operations, naming the operating system's reason and the file.
#pragma once

#include <string>

namespace wabrin {

// For example: "Cannot open 'plan.qpf': No such file or directory."
// verb is what was attempted ("open", "create", "read", "write", ...), err an errno value.
std::string FileErrorText(const std::string& verb, const std::string& path, int err);

// The system's text for an errno value, as strerror gives it.
std::string SystemErrorText(int err);

} // namespace wabrin
