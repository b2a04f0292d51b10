// A picture made smaller by averaging the area each new pixel covers: every pixel of the
// result is the mean of the source pixels under it, each weighted by the part of it that
// lies under (the pixels cut by its edges count in part). It works on the source's own
// rows, 24 or 32 bits, in integers, a band of rows per core: a report's plan goes to the
// page's size without a 32-bit copy of the whole plan first.
#pragma once

#include <QImage>
#include <QSize>

namespace wabrin {

// Whether ShrinkPicture takes source to size: no larger on either axis, not empty, and of
// opaque 24- or 32-bit pixels (RGB888, BGR888, RGB32).
bool CanShrink(const QImage& source, QSize size);

// source averaged down to size, as RGB32; a null image when CanShrink refuses. threads: the
// bands of rows made at once (0: one per core).
QImage ShrinkPicture(const QImage& source, QSize size, int threads = 0);

} // namespace wabrin
