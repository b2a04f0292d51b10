/*
 * Chooses a round length for a scale bar no longer than a maximum, and writes a length as text in
 * metres or kilometres.
 */
#include "coverage/ScaleLength.h"

#include <cmath>
#include <cstdio>

namespace wabrin {

double RoundScaleLength(double maxMetres) {
    if (!(maxMetres > 0))
        return 0;
    double power = std::pow(10.0, std::floor(std::log10(maxMetres)));
    // Tries the largest multiple first: for 37 m the power is 10, 50 is too long, so 20 is
    // returned.
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= maxMetres)
            return step * power;
    return power;
}

std::string LengthText(double metres) {
    char text[32];
    if (metres >= 1000)
        std::snprintf(text, sizeof text, "%g km", metres / 1000);
    else
        std::snprintf(text, sizeof text, "%g m", metres);
    return text;
}

} // namespace wabrin
