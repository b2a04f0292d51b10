// The picture of a map as the tool writes it: the plan (when given) with the map, the
// survey points (in the map's colour of their value), the legend and, when the plan's scale is
// known, the scale bar; or the map alone, hatched over the nodes marked in hatched (a comparison's
// unchanged ones). Saved as PNG; `map` and `sim truth` draw with it.
#pragma once

#include "coverage/ColourScale.h"
#include "coverage/Grid.h"
#include "coverage/SurveyPoints.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wabrin::tool {

// False, with the message on stderr, when the picture cannot be written. plan (null: the
// map alone) is painted on in place: move it in, so that no copy of it is made.
bool WriteMapPicture(const std::string& strOut, const std::vector<double>& values,
                     const GridSize& size, const CColourScale& scale, QImage plan,
                     const std::vector<PointSample>& points, const std::string& title,
                     const std::string& unit, std::optional<double> metresPerPixel,
                     const std::vector<std::uint8_t>& hatched = {});

} // namespace wabrin::tool
