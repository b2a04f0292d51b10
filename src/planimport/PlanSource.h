// A floor plan as a customer sends it: a page of a PDF, an SVG drawing, or a picture Qt
// reads (PNG, JPEG, GIF, BMP, TIFF, WebP). What it is, how many pages it has, the
// resolution that suits it, and its picture on white, refused before any pixel is drawn
// when it would be larger than a projection picture may be.
#pragma once

#include "platform/Result.h"

#include <QImage>
#include <optional>
#include <string>

namespace wabrin {

enum class PlanKind { Picture, Pdf, Svg };

// The long side, in pixels, of the picture a vector plan gets at its default resolution:
// lines a few tenths of a millimetre wide on an A3 sheet stay visible at the collector's
// zoom steps, and the projection stays a few megabytes.
inline constexpr int kDefaultPlanLongSide = 4000;

struct PlanFacts {
    PlanKind kind = PlanKind::Picture;
    int nPages = 1; // the pages of a PDF, the pictures of a multi-page TIFF, else 1
    // PDF and SVG: the whole number of dots per inch that gives about kDefaultPlanLongSide
    // pixels on the long side of the page asked about; 0 for a picture.
    double defaultDpi = 0;
};

struct PlanChoice {
    int nPage = 1;             // from 1
    std::optional<double> dpi; // PDF and SVG only, above 0; absent: the default
};

// The plan's kind and pages, and the default resolution of page nPage (from 1).
Result<PlanFacts> ExaminePlan(const std::string& path, int nPage = 1);

// The plan's picture in 32-bit RGB on white, vector plans drawn with antialiasing.
// dpiUsed receives the resolution used (0 for a picture).
Result<QImage> DrawPlan(const std::string& path, const PlanChoice& choice,
                        double* pDpiUsed = nullptr);

} // namespace wabrin
