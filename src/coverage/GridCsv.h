// A grid's values as CSV: header x,y,value, one row per node, y outer, x and y in plan
// pixels, the value to 1/10000 (trailing zeros dropped), empty where there is none.
#pragma once

#include "coverage/Grid.h"
#include "platform/Result.h"

#include <string>
#include <vector>

namespace wabrin {

Status WriteGridCsv(const std::string& path, const std::vector<double>& values,
                    const GridSize& size);

// The values of such a CSV, NaN where empty; refused when its nodes are not the grid's.
Result<std::vector<double>> ReadGridCsv(const std::string& path, const GridSize& size);

} // namespace wabrin
