// Numbers typed by people (options, fields): the whole text of one finite number.
#pragma once

#include <optional>
#include <string>

namespace wabrin {

// A finite number, the whole text of it; nothing for anything else.
std::optional<double> ParseNumber(const std::string& text);

} // namespace wabrin
