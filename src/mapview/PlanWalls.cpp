#include "mapview/PlanWalls.h"

#include <algorithm>

namespace wabrin {

std::shared_ptr<const CWallMap> WallsOfPlan(const QImage& plan) {
    if (plan.isNull())
        return nullptr;
    const int width = plan.width();
    // The mean of red, green and blue, as a 24-bit copy of the plan gives it.
    const auto mean = [](int r, int g, int b) {
        return static_cast<std::uint8_t>((r + g + b) / 3);
    };
    const LuminanceRows rows = [&](int y0, int n, std::uint8_t* out) {
        const QImage::Format format = plan.format();
        const bool bConvert = format != QImage::Format_RGB888 && format != QImage::Format_BGR888 &&
                              format != QImage::Format_RGB32;
        const QImage band =
            bConvert ? plan.copy(0, y0, width, n).convertToFormat(QImage::Format_RGB888) : QImage();
        if (bConvert && band.isNull()) { // no memory for a band: no ink read there
            std::fill_n(out, static_cast<std::size_t>(n) * width, std::uint8_t{255});
            return;
        }
        for (int j = 0; j < n; ++j, out += width) {
            if (format == QImage::Format_RGB32) {
                const auto* pLine = reinterpret_cast<const QRgb*>(plan.constScanLine(y0 + j));
                for (int x = 0; x < width; ++x)
                    out[x] = mean(qRed(pLine[x]), qGreen(pLine[x]), qBlue(pLine[x]));
                continue;
            }
            // Either order of the three bytes has the same mean.
            const uchar* pLine = !bConvert ? plan.constScanLine(y0 + j) : band.constScanLine(j);
            for (int x = 0; x < width; ++x)
                out[x] = mean(pLine[3 * x], pLine[3 * x + 1], pLine[3 * x + 2]);
        }
    };
    return std::make_shared<const CWallMap>(
        WallsOfPicture(width, plan.height(), rows, kThinnestWallPixels));
}

} // namespace wabrin
