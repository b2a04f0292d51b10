// The picture of a map: the plan (when given) with the map over it and its legend, or the
// map alone, saved as PNG; `map` and `sim truth` draw with it.
#pragma once

#include "coverage/ColourScale.h"
#include "coverage/Grid.h"

#include <QImage>
#include <string>
#include <vector>

namespace wabrin::tool {

// False, with the message on stderr, when the picture cannot be written.
bool WriteMapPicture(const std::string& strOut, const std::vector<double>& values,
                     const GridSize& size, const CColourScale& scale, const QImage* pPlan,
                     const std::string& title, const std::string& unit);

} // namespace wabrin::tool
