// File > Export Report...: the site project open in the collector (else one chosen in an
// Open dialog), the PDF named in a Save dialog, then the same report as wabrin-tool report with the
// map the coverage panel shows (metric, channels, radius, threshold, scale, colours, opacity). The
// report is written on a thread of its own behind a progress dialog with Cancel, so the window goes
// on painting; a cancelled report leaves the PDF's target as it was.
#pragma once

#include "coverage/MapSettings.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace wabrin {

// strProject: the site project open (empty: asked for). Dialogs start in folder (empty:
// their own choice). The PDF written; nothing when cancelled or failed (failures have been
// shown).
std::optional<std::string> OnExportReport(const std::string& strFolder, const MapSettings& map,
                                          QWidget* pParent = nullptr,
                                          const std::string& strProject = {});

// Called on the report's thread before it begins: tests hold the report back there (null:
// none).
void SetReportGate(std::function<void()> gate);

} // namespace wabrin
