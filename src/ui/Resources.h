// The collector's pictures by their resource numbers: toolbar icons, splash, panels,
// centre marker and the application icon, all drawn for this program (res/).
#pragma once

#include <QIcon>
#include <QImage>

namespace wabrin {

enum : int {
    IDR_MAINFRAME = 128, // application icon
    IDB_MARKER = 130,
    IDB_PANEL_TOP = 133,
    IDB_SPLASH = 134,
    IDB_PANEL_BOTTOM = 135,
};

// The picture of a bitmap resource, decoded once (RGB32, or ARGB32 for icons); a null
// image for an unknown number.
const QImage& ResourcePicture(int id);

// A toolbar or window icon by its file name under res/pictures ("zoom-in").
QIcon ResourceIcon(const char* name);

} // namespace wabrin
