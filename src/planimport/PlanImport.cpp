/*
 * Turns a floor plan into the bytes of a projection file. It examines the plan for its kind and
 * pages, draws it to a 32-bit image, repacks that as a 24-bit bitmap, codes it, and wraps it with
 * the reference values. The facts of each step go into MadeProjection for the caller.
 */
#include "planimport/PlanImport.h"

#include "bitmap/BitmapFile.h"
#include "plan/Encoder.h"

#include <filesystem>

namespace wabrin {

Result<MadeProjection> MakePlanProjection(const std::string& planPath, const PlanChoice& choice,
                                          const std::array<double, 6>& reference) {
    const Result<PlanFacts> facts = ExaminePlan(planPath, choice.nPage);
    if (!facts)
        return facts.error();
    MadeProjection made;
    made.kind = facts->kind;
    made.nPage = choice.nPage;
    made.nPages = facts->nPages;
    Result<QImage> drawn = DrawPlan(planPath, choice, &made.dpi);
    if (!drawn)
        return drawn.error();
    const QImage& image = drawn.value();
    made.nWidth = image.width();
    made.nHeight = image.height();
    // 32-bit rows have no padding: the image's pixels are the rows one after the other.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constBits());
    const std::vector<std::uint8_t> bitmap = MakeBitmap24(made.nWidth, made.nHeight, pixels);
    // An empty bitmap is taken here as a size MakeBitmap24 would not make.
    if (bitmap.empty())
        return Refusal("make a projection of", planPath, "the picture is too large for a bitmap");
    made.nBitmapBytes = bitmap.size();
    Result<std::vector<std::uint8_t>> coded = EncodeStream(bitmap);
    if (!coded)
        return Verdict(planPath, coded.error().reason, 0);
    const std::vector<std::uint8_t>& stream = coded.value();
    made.nStreamBytes = stream.size();
    made.file = MakeProjectionFile(reference, stream);
    return made;
}

std::string ProjectionPathFor(const std::string& planPath) {
    // Only the last extension is replaced ("plan.v2.pdf" becomes "plan.v2.qpf"), and a name
    // without one gains .qpf.
    return std::filesystem::path(planPath).replace_extension(".qpf").string();
}

} // namespace wabrin
