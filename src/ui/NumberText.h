// Numbers in the collector's added windows: at most `places` decimals, no trailing zeros
// ("-61.5", "12", "0").
#pragma once

#include <QString>

namespace wabrin {

inline QString DecimalText(double value, int places) {
    QString text = QString::number(value, 'f', places);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// A power or an occupancy for people: one decimal, always ("-61.1", "-61.0", "12.5"); the
// tool's CSV keeps full precision.
inline QString OneDecimal(double value) {
    const QString text = QString::number(value, 'f', 1);
    return text == QStringLiteral("-0.0") ? QStringLiteral("0.0") : text;
}

} // namespace wabrin
