// The process's resident size and its peak (VmHWM), read from /proc/self/status, with the
// peak reset to the present size, for the benchmarks that measure a step's peak growth.
#pragma once

#include <cstdio>

namespace wabrin::bench {

// Kilobytes of a field of /proc/self/status ("VmRSS: %ld", "VmHWM: %ld").
inline long StatusKb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, field, &kb) == 1)
            break;
    if (f)
        std::fclose(f);
    return kb;
}

// Resets VmHWM to the present resident size.
inline bool ResetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool bOk = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && bOk;
}

} // namespace wabrin::bench
