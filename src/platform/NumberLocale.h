// Numbers in files and texts are written with a decimal point whatever the user's locale:
// the formats (CSV, JSON, PDF texts, the collector's readouts) are read by programs and
// compared byte for byte. Qt's application object adopts the user's locale for the C
// library (setlocale(LC_ALL, "")), which would make printf write "0,5" in a German
// session; this puts the numeric part back. Call it right after making the application.
#pragma once

#include <clocale>

namespace wabrin {

inline void KeepNumbersInTheCLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace wabrin
