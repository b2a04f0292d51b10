// The export's numbers, written with integers only, against the shortest fixed-point
// decimal of the same value as a double: every power a record can hold (a signed 16-bit count of
// 1/16 dBm) and every frequency up to 2^21 units of 50 kHz.
#include "SurveyReport.h"

#include <charconv>
#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace wabrin::tool {
namespace {

std::string Shortest(double value) {
    char text[64];
    return std::string(
        text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

TEST(SurveyNumberText, EverySixteenthIsTheShortestDecimalOfItsValue) {
    long nDiffer = 0;
    for (int v = INT16_MIN; v <= INT16_MAX; ++v)
        nDiffer += FormatSixteenths(v) != Shortest(v / 16.0);
    EXPECT_EQ(nDiffer, 0);
    for (const int v : {INT_MIN, INT_MIN + 1, -160001, 160001, 159999, INT_MAX})
        EXPECT_EQ(FormatSixteenths(v), Shortest(v / 16.0)) << v;
}

TEST(SurveyNumberText, EveryFrequencyIsTheShortestDecimalOfItsMegahertz) {
    long nDiffer = 0;
    for (std::uint32_t f = 0; f < (1u << 21); ++f)
        nDiffer += FormatMegahertz(f) != Shortest(f / 20.0);
    EXPECT_EQ(nDiffer, 0);
    EXPECT_EQ(FormatMegahertz(UINT32_MAX), Shortest(UINT32_MAX / 20.0));
}

} // namespace
} // namespace wabrin::tool
