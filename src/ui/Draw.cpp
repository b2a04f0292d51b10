#include "ui/Draw.h"

#include "ui/Resources.h"

#include <QPainter>

namespace wabrin {

CDraw g_draw;

void CDraw::DrawBitmap(QPainter& dc, int id, int y, int cx, int cy) const {
    const QImage& picture = ResourcePicture(id);
    if (picture.isNull() || cx <= 0 || cy <= 0)
        return;
    // Nearest-pixel stretching, as a block copy would do it: the bevels stay sharp.
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(QRect(0, y, cx, cy), picture);
    dc.restore();
}

} // namespace wabrin
