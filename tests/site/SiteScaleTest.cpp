// Scale calibration: two plan points and a distance on site give metres per pixel, and
// the scale gives distances and areas back.
#include "site/SiteScale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace wabrin {
namespace {

// One calibration: two plan points, the on-site distance between them in a unit, and the expected
// metres per pixel, where zero marks an input that must be refused.
struct CalibrationCase {
    const char* name;
    PlanPixel a;
    PlanPixel b;
    double distance;
    LengthUnit unit;
    double metresPerPixel; // 0: refused
};
// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const CalibrationCase& c, std::ostream* os) {
    *os << c.name;
}

class Calibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, GivesTheScaleAndTheDistanceBack) {
    const CalibrationCase& c = GetParam();
    const std::optional<double> scale = CalibrateScale(c.a, c.b, c.distance, c.unit);
    // A refused input must yield no scale at all, so the round trip below is skipped for it.
    if (c.metresPerPixel == 0) {
        EXPECT_FALSE(scale.has_value());
        return;
    }
    ASSERT_TRUE(scale.has_value());
    EXPECT_DOUBLE_EQ(*scale, c.metresPerPixel);
    // Round trip: the scale applied to the same two points, converted back into the case's unit,
    // must reproduce the distance given.
    EXPECT_DOUBLE_EQ(FromMetres(DistanceMetres(c.a, c.b, *scale), c.unit), c.distance);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Diagonal: (10,10) to (40,50) is a 30-40-50 triangle, so 5 m over 50 px gives 0.1. Feet turns 10
// ft into 3.048 m over 50 px, giving 0.06096. FarApart spans 4294967295 px, more than a 32-bit int
// difference can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, Calibration,
    ::testing::Values(
        CalibrationCase{"Horizontal", {0, 0}, {100, 0}, 2, LengthUnit::Metres, 0.02},
        CalibrationCase{"Vertical", {7, 500}, {7, 100}, 10, LengthUnit::Metres, 0.025},
        CalibrationCase{"Diagonal", {10, 10}, {40, 50}, 5, LengthUnit::Metres, 0.1},
        CalibrationCase{"Feet", {0, 0}, {30, 40}, 10, LengthUnit::Feet, 0.06096},
        CalibrationCase{
            "FarApart", {-2147483647 - 1, 0}, {2147483647, 0}, 4294967295.0, LengthUnit::Metres, 1},
        CalibrationCase{"SamePoint", {5, 5}, {5, 5}, 3, LengthUnit::Metres, 0},
        CalibrationCase{"ZeroDistance", {0, 0}, {10, 0}, 0, LengthUnit::Metres, 0},
        CalibrationCase{"NegativeDistance", {0, 0}, {10, 0}, -1, LengthUnit::Feet, 0},
        CalibrationCase{"NotANumber", {0, 0}, {10, 0}, kNaN, LengthUnit::Metres, 0},
        CalibrationCase{"Infinite", {0, 0}, {10, 0}, kInf, LengthUnit::Metres, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixel count times the square of metres per pixel: 10000 × 0.02² = 4 m².
TEST(Scale, AreaGrowsWithTheSquareOfTheScale) {
    EXPECT_DOUBLE_EQ(AreaSquareMetres(10000, 0.02), 4.0);
    EXPECT_DOUBLE_EQ(AreaSquareMetres(0, 0.02), 0.0);
    // A 4000 x 3000 plan at 5 cm per pixel: 200 m x 150 m.
    EXPECT_DOUBLE_EQ(AreaSquareMetres(std::int64_t{4000} * 3000, 0.05), 30000.0);
}

TEST(Scale, FeetAndMetresConvertBothWays) {
    EXPECT_DOUBLE_EQ(ToMetres(1, LengthUnit::Feet), 0.3048);
    EXPECT_DOUBLE_EQ(ToMetres(3, LengthUnit::Metres), 3);
    for (double metres : {0.0, 0.3048, 1.0, 12.5, 1e6})
        EXPECT_DOUBLE_EQ(ToMetres(FromMetres(metres, LengthUnit::Feet), LengthUnit::Feet), metres);
}

} // namespace
} // namespace wabrin
