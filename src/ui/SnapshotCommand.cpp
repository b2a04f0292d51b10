#include "ui/SnapshotCommand.h"

#include "bitmap/BitmapFile.h"
#include "platform/Prompts.h"
#include "ui/DialogFolders.h"
#include "ui/SnapshotName.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <bit>

namespace wabrin {
namespace {

// QImage::Format_RGB32 keeps each pixel as 0xffRRGGBB in a 32-bit word, which is
// blue, green, red, 0xff in memory only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel byte order");

// Where the window system lets us read the screen (X11), the capture shows exactly
// what lies there, other windows included; elsewhere (Wayland, offscreen) the view
// renders itself.
bool CanReadScreen() {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// No display means there is nothing to take colours from. A true-colour display has
// no system palette and needs none: the pixels are stored as they are.
bool HaveDisplayColours(QWidget* pView) {
    return (pView && pView->screen()) || QGuiApplication::primaryScreen();
}

} // namespace

QImage CaptureView(QWidget* pView) {
    if (pView == nullptr)
        return {};
    const QRect client = pView->rect();
    if (client.isEmpty())
        return {};
    QScreen* pScreen = pView->screen();
    if (pScreen == nullptr)
        return {};
    const QRect onScreen(pView->mapToGlobal(client.topLeft()), client.size());
    const QRect screen = pScreen->geometry();
    const QRect visible = onScreen.intersected(screen); // only what lies on the screen
    if (visible.isEmpty())
        return {};

    QPixmap pixmap;
    if (CanReadScreen())
        pixmap = pScreen->grabWindow(0, visible.x() - screen.x(), visible.y() - screen.y(),
                                     visible.width(), visible.height());
    else
        pixmap = pView->grab(visible.translated(-onScreen.topLeft()));
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

void TakeSnapshot(QWidget* pView) {
    // Taken before the save dialog opens: the file shows the view without the dialog.
    const QImage snapshot = CaptureView(pView);

    FileDialogRequest request;
    request.strTitle = "Save Snapshot";
    request.bSave = true;
    request.strInitialName = NextSnapshotName(); // the counter advances even if cancelled
    request.nFlags = kOfnHideReadOnly | kOfnAllowMultiSelect;
    const std::optional<std::string> path = AskForFile(FileKind::Snapshot, request, "");
    if (!path)
        return;

    if (!HaveDisplayColours(pView)) {
        Prompts().MessageBox("Error getting System Palette", MsgButtons::Ok);
        return;
    }

    // The bitmap layout whatever extension was chosen; an existing file is replaced.
    std::optional<PackedBitmap> packed;
    if (!snapshot.isNull())
        packed = MakePackedBitmap(snapshot.constBits(), snapshot.width(), snapshot.height(),
                                  snapshot.bytesPerLine());
    // Only a file that could not be written is reported, with the system's reason.
    const Status written = WriteBitmapFile(packed ? &*packed : nullptr, *path);
    if (!written && written.error().code == kWriteFileFailed)
        ShowFailure(written.error());
}

} // namespace wabrin
