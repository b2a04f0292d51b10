// File > Export Report...: a site project chosen in an Open dialog, the PDF named in a
// Save dialog, then the same report as wabrin-tool report with the map the coverage panel
// shows (metric, channels, radius, threshold, scale, colours, opacity).
#pragma once

#include "coverage/MapSettings.h"

#include <string>

namespace wabrin {

// Dialogs start in folder (empty: their own choice). False when cancelled or failed;
// failures have been shown.
bool OnExportReport(const std::string& strFolder, const MapSettings& map);

} // namespace wabrin
