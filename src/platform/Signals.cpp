/*
 * Sets SIGXFSZ to be ignored for the whole process.
 */
#include "platform/Signals.h"

#include <csignal>

namespace wabrin {

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace wabrin
