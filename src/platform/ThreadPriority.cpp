#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace wabrin {
namespace {

// On Linux a nice value belongs to a thread: PRIO_PROCESS with a thread's id sets that
// thread's alone.
id_t ThisThreadId() {
    return static_cast<id_t>(syscall(SYS_gettid));
}

} // namespace

int ThisThreadNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, ThisThreadId());
    return errno ? 0 : nice;
}

bool LowerThisThreadPriority() {
    constexpr int kLowest = 19;
    const int nice = std::min(ThisThreadNice() + kBackgroundNice, kLowest);
    return setpriority(PRIO_PROCESS, ThisThreadId(), nice) == 0;
}

} // namespace wabrin
