// The lengths a scale bar stands for: round ones, written as a surveyor reads them. The
// site view's bar, the report's and the tool's picture all use these.
#pragma once

#include <string>

namespace wabrin {

// The longest round length (1, 2 or 5 times a power of ten metres) not above maxMetres.
double RoundScaleLength(double maxMetres);
// "10 m", "0.5 m", "2 km".
std::string LengthText(double metres);

} // namespace wabrin
