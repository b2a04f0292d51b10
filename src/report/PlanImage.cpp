#include "report/PlanImage.h"

#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"

#include <cstring>
#include <memory>

namespace wabrin {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the rows of a bottom-up picture top first where they lie.
void FlipRows(std::uint8_t* pRows, std::size_t nStride, std::size_t nHeight) {
    const auto temp = std::make_unique<std::uint8_t[]>(nStride);
    for (std::size_t top = 0, bottom = nHeight - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* pTop = pRows + top * nStride;
        std::uint8_t* pBottom = pRows + bottom * nStride;
        std::memcpy(temp.get(), pTop, nStride);
        std::memcpy(pTop, pBottom, nStride);
        std::memcpy(pBottom, temp.get(), nStride);
    }
}

// The 24-bit image over the picture's own bytes, which it owns from then on; a null image
// leaves file as it was.
QImage TakeBgr24(Bytes& file, const PictureInfo& info) {
    const std::size_t nStride = (std::size_t(info.nWidth) * 3 + 3) / 4 * 4;
    const std::size_t nHeight = std::size_t(info.nHeight);
    if (!info.bTopDown)
        FlipRows(file.data() + info.nOffBits, nStride, nHeight);
    auto pOwner = std::make_unique<Bytes>(std::move(file));
    QImage image(
        pOwner->data() + info.nOffBits, info.nWidth, info.nHeight, qsizetype(nStride),
        QImage::Format_BGR888, [](void* p) { delete static_cast<Bytes*>(p); }, pOwner.get());
    if (!image.isNull()) {
        pOwner.release(); // the image's now
        return image;
    }
    file = std::move(*pOwner);
    if (!info.bTopDown)
        FlipRows(file.data() + info.nOffBits, nStride, nHeight);
    return image;
}

} // namespace

Result<QImage> ReadPlanImage(Bytes& file) {
    const Result<PictureInfo> headers = ReadPictureInfo(file);
    if (!headers)
        return headers.error();
    const PictureInfo& info = headers.value();
    if (Status fits = CheckPlanSize(info.nWidth, info.nHeight); !fits)
        return fits.error();
    const PixelLayout layout = NativeLayout(info);
    QImage result;
    if (layout == PixelLayout::Bgr24) {
        result = TakeBgr24(file, info);
    } else {
        // Not filled: ReadPictureInto writes every pixel.
        result = QImage(info.nWidth, info.nHeight, QImage::Format_RGB32);
        if (!result.isNull())
            ReadPictureInto(file, info, layout, result.bits(),
                            static_cast<std::size_t>(result.bytesPerLine()));
    }
    if (result.isNull())
        return PictureFailure(kPictureTooLarge, "The picture is too large.");
    return result;
}

Result<QImage> ReadPlan(const std::string& path) {
    QImage plan;
    CSiteProjection projection;
    const Status loaded = projection.Load(
        path,
        [&plan](Bytes& picture) -> Status {
            Result<QImage> image = ReadPlanImage(picture);
            if (!image)
                return image.error();
            plan = std::move(image.value());
            return {};
        },
        CSiteProjection::WorkFiles::None);
    if (!loaded)
        return loaded.error();
    return plan;
}

} // namespace wabrin
