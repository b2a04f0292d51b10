// Process-wide signal settings that both programs make at start-up.
#pragma once

namespace wabrin {

// A write beyond the file-size limit (ulimit -f) then fails with EFBIG, so the store's
// roll-back runs and the error is reported, instead of the process being killed with
// half a point written.
void IgnoreFileSizeSignal();

} // namespace wabrin
