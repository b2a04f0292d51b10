/*
 * Turns dialog units into pixels from the font's average letter width and its line height.
 */
#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace wabrin {

CDialogUnits::CDialogUnits(const QFont& font) {
    QFontMetrics fm(font);
    // The average width of the 52 Latin letters, rounded to the nearest pixel.
    const int nAlphabet = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // nAlphabet/26 is twice the average width, and (n + 1)/2 halves it with rounding, e.g. 364 px
    // gives 14 and then 7.
    m_nBaseX = (nAlphabet / 26 + 1) / 2;
    m_nBaseY = fm.height();
    if (m_nBaseX < 1)
        m_nBaseX = 1;
    if (m_nBaseY < 1)
        m_nBaseY = 1;
}

int CDialogUnits::X(int nUnits) const {
    // Four X units make one base width, e.g. X(8) with a base of 7 gives 14.
    return nUnits * m_nBaseX / 4;
}

int CDialogUnits::Y(int nUnits) const {
    return nUnits * m_nBaseY / 8;
}

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const {
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

} // namespace wabrin
