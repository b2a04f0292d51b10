#include "ui/PlanImage.h"

#include "plan/SitePlan.h"

namespace wabrin {

bool ReadPlanImage(std::span<const std::uint8_t> file, QImage& image, PictureError& error) {
    PictureInfo info;
    if (!ReadPictureInfo(file, info, error))
        return false;
    if (info.nWidth > CSitePlan::kMaxPlanSide || info.nHeight > CSitePlan::kMaxPlanSide) {
        error.nCode = kPictureTooWide;
        error.strText = "The picture is 65536 pixels or more wide or high; survey points on it "
                        "could not be stored.";
        return false;
    }
    const PixelLayout layout = NativeLayout(info);
    // Not filled: ReadPictureInto writes every pixel.
    QImage result(info.nWidth, info.nHeight,
                  layout == PixelLayout::Bgr24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    if (result.isNull()) {
        error.nCode = kPictureTooLarge;
        error.strText = "The picture is too large.";
        return false;
    }
    ReadPictureInto(file, info, layout, result.bits(),
                    static_cast<std::size_t>(result.bytesPerLine()));
    image = std::move(result);
    return true;
}

} // namespace wabrin
