// File > Export Report...: a site project chosen in an Open dialog, the PDF named in a
// Save dialog, then the same report as wabrin-tool report with its default map.
#pragma once

#include <string>

namespace wabrin {

// Dialogs start in folder (empty: their own choice). False when cancelled or failed;
// failures have been shown.
bool OnExportReport(const std::string& strFolder);

} // namespace wabrin
