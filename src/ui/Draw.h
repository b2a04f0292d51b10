// CDraw: stretches a bitmap resource into a horizontal band of a picture. The
// start-up view and the site view's panels draw their backgrounds with it.
#pragma once

class QPainter;

namespace wabrin {

class CDraw {
public:
    virtual ~CDraw() = default;
    // The whole picture of resource id stretched onto (0, y)-(cx, y + cy).
    void DrawBitmap(QPainter& dc, int id, int y, int cx, int cy) const;
};

extern CDraw g_draw;

} // namespace wabrin
