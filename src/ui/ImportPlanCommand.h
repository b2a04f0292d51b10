// File > Import Plan...: a floor plan as the customer sent it (a PDF page, an SVG drawing
// or a picture) made into a projection beside it, asking for the page and the resolution
// of a PDF.
#pragma once

#include <optional>
#include <string>

namespace wabrin {

struct ImportedPlan {
    std::string strPlan;       // the plan chosen
    std::string strProjection; // the projection made from it
};

// The dialogs start in the folder of the last plan imported, else strFolder (empty: their
// own choice). Nothing when cancelled or failed; failures have been shown.
std::optional<ImportedPlan> OnImportPlan(const std::string& strFolder);

} // namespace wabrin
