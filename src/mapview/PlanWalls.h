// The walls of a plan's picture as the model method reads them (its dark lines at least
// kThinnestWallPixels thick): the one place the collector, the report and wabrin-tool map
// make them, so that one survey on one plan gives one map in all three.
#pragma once

#include "coverage/WallMap.h"

#include <QImage>
#include <memory>

namespace wabrin {

// Reads the plan a band of rows at a time (a 24- or 32-bit plan in place, any other
// format a band converted at a time), so that beside the plan it holds only the walls
// (a bit a pixel) and a few rows. Takes about a second on a plan of 8000 x 6000: call it off
// the window's thread. An empty plan has no walls (null).
std::shared_ptr<const CWallMap> WallsOfPlan(const QImage& plan);

} // namespace wabrin
