/*
 * Overwrites a PDF's creation date in place with a stamp of exactly the old length, so no byte
 * offset elsewhere in the file moves.
 */
#include "report/PdfDate.h"

#include <cstdio>

namespace wabrin {

bool SetPdfCreationDate(QByteArray& pdf, int year, int month, int day, int hour, int minute,
                        int second) {
    static const QByteArray kKey("/CreationDate (D:");
    const qsizetype start = pdf.indexOf(kKey);
    if (start < 0)
        return false;
    const qsizetype digits = start + kKey.size();
    const qsizetype end = pdf.indexOf(')', digits);
    if (end < 0)
        return false;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute,
                  second);
    // The writer ends the stamp with "Z" or with an offset "+HH'MM'": UTC either way.
    const qsizetype length = end - digits;
    QByteArray replacement(stamp);
    // The old stamp's length picks the suffix: 14 digits plus one byte means "Z", plus seven an
    // offset; any other length leaves pdf untouched.
    if (length == replacement.size() + 1)
        replacement += 'Z';
    else if (length == replacement.size() + 7)
        replacement += "+00'00'";
    else
        return false;
    pdf.replace(digits, length, replacement);
    return true;
}

} // namespace wabrin
