/*
 * Builds the texts shown for failures, either from an errno value alone or from a Failure's
 * action, subject, reason and system error.
 */
#include "platform/FileError.h"
#include "platform/Result.h"

#include <cstring>

namespace wabrin {

std::string SystemErrorText(int err) {
    char buffer[256];
    // GNU strerror_r may return a static string rather than fill the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return text ? text : "Unknown error";
}

std::string FileErrorText(const std::string& verb, const std::string& path, int err) {
    return "Cannot " + verb + " '" + path + "': " + SystemErrorText(err) + ".";
}

// A system error takes precedence over everything else. Without an action, the reason stands
// alone. Without a subject, the quotes are left out, so action "parse" with reason "bad header"
// gives "Cannot parse: bad header.".
std::string Failure::Text() const {
    if (sysErr != 0)
        return FileErrorText(action, subject, sysErr);
    if (action.empty())
        return reason;
    if (subject.empty())
        return "Cannot " + action + ": " + reason + ".";
    return "Cannot " + action + " '" + subject + "': " + reason + ".";
}

} // namespace wabrin
