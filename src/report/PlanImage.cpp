/*
 * Reads a decoded plan picture into a QImage and can write the picture back byte for byte.
 * ReadPlanPicture checks the headers and size. A 24-bit picture goes to TakeBgr24, which puts the
 * rows top first in place and wraps the bytes without a copy; other layouts are decoded into a new
 * 32-bit image. PlanPicture records where the rows lie and whether they were turned, so
 * WritePlanPicture can emit them in decoded order. ReadPlan decodes a projection in memory and
 * keeps only the image.
 */
#include "report/PlanImage.h"

#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace wabrin {

namespace {

using Bytes = UnfilledBytes;
using SharedBytes = std::shared_ptr<Bytes>;

// Puts the rows of a bottom-up picture top first where they lie.
void FlipRows(std::uint8_t* pRows, std::size_t nStride, std::size_t nHeight) {
    const auto temp = std::make_unique<std::uint8_t[]>(nStride);
    // Row i is swapped with row nHeight-1-i up to the middle; an odd middle row stays put.
    for (std::size_t top = 0, bottom = nHeight - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* pTop = pRows + top * nStride;
        std::uint8_t* pBottom = pRows + bottom * nStride;
        std::memcpy(temp.get(), pTop, nStride);
        std::memcpy(pTop, pBottom, nStride);
        std::memcpy(pBottom, temp.get(), nStride);
    }
}

// The 24-bit image over the picture's own bytes, which it shares from then on; a null
// image leaves file as it was.
QImage TakeBgr24(Bytes& file, PlanPicture& plan, const PictureInfo& info) {
    // Rows are padded to a multiple of four bytes: a width of 5 pixels is 15 bytes, giving a
    // stride of 16.
    plan.nStride = (std::size_t(info.nWidth) * 3 + 3) / 4 * 4;
    plan.nRows = std::size_t(info.nHeight);
    plan.nRowsAt = info.nOffBits;
    plan.bRowsTurned = !info.bTopDown;
    if (plan.bRowsTurned)
        FlipRows(file.data() + info.nOffBits, plan.nStride, plan.nRows);
    // The bytes move into a shared pointer held by a heap-allocated owner. The image's cleanup
    // deletes that owner, so the bytes live as long as the image or plan.file, whichever lasts
    // longer.
    auto pOwner = std::make_unique<SharedBytes>(std::make_shared<Bytes>(std::move(file)));
    std::uint8_t* pBits = (*pOwner)->data() + info.nOffBits;
    QImage image(
        pBits, info.nWidth, info.nHeight, qsizetype(plan.nStride), QImage::Format_BGR888,
        [](void* p) { delete static_cast<SharedBytes*>(p); }, pOwner.get());
    if (!image.isNull()) {
        plan.file = *pOwner;
        plan.bImageOwnsFile = true;
        pOwner.release(); // the image's now
        return image;
    }
    // When no image could be made, the bytes move back into file and the rows are turned again, so
    // the caller's buffer is as it came.
    file = std::move(**pOwner);
    if (plan.bRowsTurned)
        FlipRows(file.data() + info.nOffBits, plan.nStride, plan.nRows);
    return image;
}

} // namespace

Result<PlanPicture> ReadPlanPicture(Bytes& file) {
    const Result<PictureInfo> headers = ReadPictureInfo(file);
    if (!headers)
        return headers.error();
    const PictureInfo& info = headers.value();
    if (Status fits = CheckPlanSize(info.nWidth, info.nHeight); !fits)
        return fits.error();
    const PixelLayout layout = NativeLayout(info);
    PlanPicture plan;
    if (layout == PixelLayout::Bgr24) {
        plan.image = TakeBgr24(file, plan, info);
    } else {
        // Not filled: ReadPictureInto writes every pixel.
        plan.image = QImage(info.nWidth, info.nHeight, QImage::Format_RGB32);
        if (!plan.image.isNull()) {
            ReadPictureInto(file, info, layout, plan.image.bits(),
                            static_cast<std::size_t>(plan.image.bytesPerLine()));
            // The pixels now live in the image; the file is kept beside it for writing back, and
            // bImageOwnsFile stays false.
            plan.file = std::make_shared<Bytes>(std::move(file));
        }
    }
    if (plan.image.isNull())
        return PictureFailure(kPictureTooLarge, "The picture is too large.");
    return plan;
}

Result<QImage> ReadPlanImage(Bytes& file) {
    Result<PlanPicture> plan = ReadPlanPicture(file);
    if (!plan)
        return plan.error();
    if (!plan->bImageOwnsFile)
        file = std::move(*plan->file); // the image is a copy of its pixels
    return std::move(plan->image);
}

Status WritePlanPicture(const PlanPicture& plan, CFileReplacement& out) {
    const Bytes& file = *plan.file;
    if (!plan.bRowsTurned)
        return out.Write(file);
    // The rows back in the order they were decoded in, through a buffer of whole rows.
    if (Status head = out.Write({file.data(), plan.nRowsAt}); !head)
        return head;
    // Rows are written in pieces of about 1 MiB: a stride of 4000 bytes gives 262 rows a piece,
    // and a stride over 1 MiB still gives one row.
    const std::size_t nRowsAPiece = std::max<std::size_t>(1, (std::size_t(1) << 20) / plan.nStride);
    std::vector<std::uint8_t> piece(nRowsAPiece * plan.nStride);
    // Walking from the last stored row back to the first restores the bottom-up order the picture
    // was decoded in.
    for (std::size_t row = plan.nRows; row > 0;) {
        const std::size_t n = std::min(nRowsAPiece, row);
        std::uint8_t* pOut = piece.data();
        for (std::size_t k = 0; k < n; ++k, pOut += plan.nStride)
            std::memcpy(pOut, file.data() + plan.nRowsAt + (row - 1 - k) * plan.nStride,
                        plan.nStride);
        if (Status written = out.Write({piece.data(), n * plan.nStride}); !written)
            return written;
        row -= n;
    }
    // Any bytes after the rows are copied as they stand.
    const std::size_t nEnd = plan.nRowsAt + plan.nRows * plan.nStride;
    return out.Write({file.data() + nEnd, file.size() - nEnd});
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
