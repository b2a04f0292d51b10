// Dialog units to pixels: the dialog layouts are given in dialog units, a quarter of
// the dialog font's average character width across and an eighth of its height down.
#pragma once

#include <QFont>
#include <QRect>

namespace wabrin {

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int X(int nUnits) const; // horizontal units to pixels
    int Y(int nUnits) const; // vertical units to pixels
    QRect Rect(int x, int y, int cx, int cy) const;

private:
    int m_nBaseX; // average character width in pixels
    int m_nBaseY; // character height in pixels
};

} // namespace wabrin
