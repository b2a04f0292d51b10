#include "ui/Resources.h"

#include <QFile>
#include <QString>
#include <map>

// The pictures are compiled into the static UI library; its resource table has to be
// registered by name from the global namespace.
static void InitWabrinResources() {
    Q_INIT_RESOURCE(wabrin);
}

namespace wabrin {
namespace {

const char* PicturePath(int id) {
    switch (id) {
    case IDR_MAINFRAME:
        return ":/pictures/wabrin.png";
    case IDB_MARKER:
        return ":/pictures/marker.png";
    case IDB_PANEL_TOP:
        return ":/pictures/panel-top.png";
    case IDB_SPLASH:
        return ":/pictures/splash.png";
    case IDB_PANEL_BOTTOM:
        return ":/pictures/panel-bottom.png";
    default:
        return nullptr;
    }
}

void EnsureResources() {
    static const bool bDone = (InitWabrinResources(), true);
    (void)bDone;
}

} // namespace

const QImage& ResourcePicture(int id) {
    EnsureResources();
    // Only the UI thread draws, so a plain cache is enough.
    static std::map<int, QImage> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        QImage image;
        if (const char* path = PicturePath(id)) {
            image.load(QString::fromLatin1(path));
            image = image.convertToFormat(id == IDR_MAINFRAME ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
        }
        it = cache.emplace(id, std::move(image)).first;
    }
    return it->second;
}

QIcon ResourceIcon(const char* name) {
    EnsureResources();
    QIcon icon(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
    // Toolbar icons are drawn at 24 and 32 pixels too, so that large icons stay sharp.
    for (int nSize : {24, 32}) {
        const QString path =
            QStringLiteral(":/pictures/%1-%2.png").arg(QLatin1String(name)).arg(nSize);
        if (QFile::exists(path))
            icon.addFile(path, QSize(nSize, nSize));
    }
    return icon;
}

} // namespace wabrin
