// The snapshot command of the site view: capture the view as it is on the screen,
// ask for a file name (suggesting "WBR%05d.bmp") and write a 24-bit bitmap file.
#pragma once

#include <QImage>

class QWidget;

namespace wabrin {

// The whole command: counter, capture, save dialog, write. Errors reach the surveyor
// through Prompts().
void TakeSnapshot(QWidget* pView);

// The view's client area as it lies on the screen now, clipped to the screen; a null
// image when nothing of it is visible.
QImage CaptureView(QWidget* pView);

} // namespace wabrin
