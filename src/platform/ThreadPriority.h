// Long work the window asks for (a map, a plan's decoding, a report) runs on threads of
// its own at a lower priority than the window's, as desktop systems run background work:
// when every core is busy, the scheduler gives the window's thread a core first, so its
// few milliseconds of painting are not stretched by the work it is waiting for. Threads
// the lowered thread starts (the work split among the cores) inherit its priority.
#pragma once

namespace wabrin {

// How much lower: 10 steps of nice on Linux, the usual offset of background work on
// desktops and phones; sharing a busy core with the window's thread, such a thread gets
// about a tenth of it.
inline constexpr int kBackgroundNice = 10;

// Lowers the calling thread alone (not its process) by kBackgroundNice steps, to at most
// the lowest priority there is; once, as the thread begins. Returns false where the system
// refuses (the thread keeps its priority; the work is the same).
bool LowerThisThreadPriority();
// The calling thread's own nice value.
int ThisThreadNice();

} // namespace wabrin
