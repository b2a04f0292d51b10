/*
 * Converts between a plan's pixels and metres: CalibrateScale derives metres per pixel from two
 * points and a measured distance, which DistanceMetres and AreaSquareMetres apply back.
 */
#include "site/SiteScale.h"

#include <cmath>

namespace wabrin {

double ToMetres(double length, LengthUnit unit) {
    return unit == LengthUnit::Feet ? length * kMetresPerFoot : length;
}

double FromMetres(double metres, LengthUnit unit) {
    return unit == LengthUnit::Feet ? metres / kMetresPerFoot : metres;
}

double PixelDistance(PlanPixel a, PlanPixel b) {
    // In double: the difference of two int32 may not fit an int32.
    return std::hypot(double(b.x) - double(a.x), double(b.y) - double(a.y));
}

std::optional<double> CalibrateScale(PlanPixel a, PlanPixel b, double distance, LengthUnit unit) {
    const double pixels = PixelDistance(a, b);
    if (pixels == 0 || !std::isfinite(distance) || distance <= 0)
        return std::nullopt;
    // From (0,0) to (300,400) is 500 pixels, so 10 m gives 0.02 and 10 ft gives 0.006096 metres
    // per pixel.
    return ToMetres(distance, unit) / pixels;
}

double DistanceMetres(PlanPixel a, PlanPixel b, double metresPerPixel) {
    return PixelDistance(a, b) * metresPerPixel;
}

double AreaSquareMetres(std::int64_t pixels, double metresPerPixel) {
    // Squared because each pixel spans metresPerPixel on both sides.
    return double(pixels) * metresPerPixel * metresPerPixel;
}

} // namespace wabrin
