/*
 * Accepts a text only when strtod consumes all of it and the value is finite.
 */
#include "platform/ParseNumber.h"

#include <cmath>
#include <cstdlib>

namespace wabrin {

std::optional<double> ParseNumber(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // This refuses empty text, trailing characters, NaN and an overflowing "1e999".
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace wabrin
