// The numbered names the snapshot command suggests: "WBR%05d.bmp", counted per run.
#pragma once

#include <string>

namespace wabrin {

// The number of the next suggested name: 1 at program start, never saved.
extern int g_nSnapshotCount;

// "WBR%05d.bmp" with the counter, which then advances (also when the name is not used).
std::string NextSnapshotName();

} // namespace wabrin
