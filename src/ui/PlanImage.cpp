/*
 * Turns a picture file into a QImage. It reads the headers, refuses sides above the plan limit,
 * and allocates an image in the picture's native layout. The pixels are then decoded straight into
 * the image's buffer. Every refusal comes back as a Failure carrying a picture code and text.
 */
#include "ui/PlanImage.h"

#include "plan/SitePlan.h"

namespace wabrin {

namespace {

// Builds a read refusal and stamps it with the picture code, so callers see the same kind of
// failure as from the picture reader.
Failure Fault(int nCode, const char* pText) {
    Failure failure = Refusal("read", "", pText);
    failure.code = nCode;
    return failure;
}

} // namespace

Result<QImage> ReadPlanImage(std::span<const std::uint8_t> file) {
    const Result<PictureInfo> headers = ReadPictureInfo(file);
    if (!headers)
        return headers.error();
    const PictureInfo& info = headers.value();
    // The limit is checked before any allocation, so an oversized picture never reaches QImage.
    if (info.nWidth > CSitePlan::kMaxPlanSide || info.nHeight > CSitePlan::kMaxPlanSide)
        return Fault(kPictureTooWide, "The picture is 65536 pixels or more wide or high; survey "
                                      "points on it could not be stored.");
    const PixelLayout layout = NativeLayout(info);
    // Not filled: ReadPictureInto writes every pixel.
    QImage result(info.nWidth, info.nHeight,
                  layout == PixelLayout::Bgr24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    // A null image means QImage could not allocate the pixels.
    if (result.isNull())
        return Fault(kPictureTooLarge, "The picture is too large.");
    // The stride is passed because QImage pads each line to 4 bytes; a 3-pixel 24-bit row has 9
    // bytes of pixels in a 12-byte line.
    ReadPictureInto(file, info, layout, result.bits(),
                    static_cast<std::size_t>(result.bytesPerLine()));
    return result;
}

} // namespace wabrin
