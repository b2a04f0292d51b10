/*
 * Suggests numbered snapshot file names from a counter that starts at 1 each run.
 */
#include "ui/SnapshotName.h"

#include <cstdio>

namespace wabrin {

int g_nSnapshotCount = 1;

std::string NextSnapshotName() {
    char name[32];
    std::snprintf(name, sizeof name, "WBR%05d.bmp", g_nSnapshotCount);
    ++g_nSnapshotCount;
    return name;
}

} // namespace wabrin
