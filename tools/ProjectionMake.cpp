// wabrin-tool projection make: a projection file from a surveyor's own floor plan picture.
// Qt reads the picture (PNG, JPEG, BMP), so this runs in the drawing module; the family's
// other commands and its argument checks are in Projection.cpp.
#include "ToolCommands.h"

#include "bitmap/BitmapFile.h"
#include "bitmap/Picture.h"
#include "plan/Encoder.h"
#include "plan/SitePlan.h"
#include "platform/FileError.h"
#include "platform/PosixFile.h"
#include "platform/ReplaceFile.h"

#include <QImage>
#include <QImageReader>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace wabrin::tool {

int MakeProjection(const std::string& strPicture, const std::string& strOut,
                   const std::array<double, 6>& reference) {
    using Bytes = std::vector<std::uint8_t>;
    // The system's reason for a file that cannot be opened at all; Qt names none.
    if (std::FILE* pFile = std::fopen(strPicture.c_str(), "rb"))
        std::fclose(pFile);
    else
        return Fail(FileErrorText("open", strPicture, errno));
    QImageReader reader(QString::fromStdString(strPicture));
    const QSize size = reader.size();
    if (size.isValid() &&
        std::uint64_t(size.width()) * std::uint64_t(size.height()) > kMaxPicturePixels) {
        std::fprintf(stderr,
                     "wabrin-tool: the picture '%s' is %d x %d pixels, more than the %llu pixels "
                     "a projection picture may have\n",
                     strPicture.c_str(), size.width(), size.height(),
                     static_cast<unsigned long long>(kMaxPicturePixels));
        return 1;
    }
    // Qt refuses images above its allocation limit (128 MB unless raised): allow the
    // largest picture at up to 8 bytes a pixel (16 bits per colour).
    QImageReader::setAllocationLimit(static_cast<int>(kMaxPicturePixels * 8 >> 20));
    QImage image = reader.read();
    if (image.isNull()) {
        return Fail("cannot read the picture '" + strPicture +
                    "': " + reader.errorString().toStdString());
    }
    image.convertTo(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // A plan the collector would refuse is not made.
    if (Status fits = CheckPlanSize(w, h); !fits)
        return Fail(PictureFaultText(fits.error()));
    // 32-bit rows have no padding: the image's pixels are the rows one after the other.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constBits());
    const Bytes bitmap = MakeBitmap24(w, h, pixels);
    if (bitmap.empty())
        return Fail("the picture '" + strPicture + "' is too large for a bitmap");
    const Result<Bytes> coded = EncodeStream(bitmap);
    if (!coded)
        return Fail(coded.error());
    const Bytes& stream = coded.value();
    if (Status written = ReplaceFileWith(strOut, MakeProjectionFile(reference, stream)); !written)
        return Fail(written.error());
    std::printf("%s: %d x %d picture, %zu bytes coded into %zu\n",
                LastPathComponent(strOut).c_str(), w, h, bitmap.size(), stream.size());
    return 0;
}

} // namespace wabrin::tool
