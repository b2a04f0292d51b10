// The scale of a plan: from two plan points and the distance between them on site to
// metres per pixel, and back to distances and areas.
#pragma once

#include <cstdint>
#include <optional>

namespace wabrin {

enum class LengthUnit { Metres, Feet };

inline constexpr double kMetresPerFoot = 0.3048;

struct PlanPixel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PlanPixel&, const PlanPixel&) = default;
};

double ToMetres(double length, LengthUnit unit);
double FromMetres(double metres, LengthUnit unit);

// Nothing when the points coincide or the distance is not a positive finite number.
std::optional<double> CalibrateScale(PlanPixel a, PlanPixel b, double distance, LengthUnit unit);
double PixelDistance(PlanPixel a, PlanPixel b);
double DistanceMetres(PlanPixel a, PlanPixel b, double metresPerPixel);
double AreaSquareMetres(std::int64_t pixels, double metresPerPixel);

} // namespace wabrin
