// The programs' texts are the same in every session: numbers in files and texts are
// written with a decimal point (CSV, JSON, PDF texts and the collector's readouts are read
// by programs and compared byte for byte), and the system's reasons in messages are in
// English like the rest of each message. Qt's application object adopts the user's
// locale for the C library (setlocale(LC_ALL, "")), which would make printf write "0,5"
// and strerror answer in German in a German session, and only in the programs that make
// one; this puts numbers and messages back. Call it right after making the application.
#pragma once

#include <clocale>

namespace wabrin {

inline void KeepNumbersAndMessagesInTheCLocale() {
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");
}

} // namespace wabrin
