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

} // namespace wabrin
