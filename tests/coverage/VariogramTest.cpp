// The empirical semivariogram looks only at the pairs of neighbouring squares of the plan;
// it must give the very bins (to the bit) that summing every pair in order gives.
#include "coverage/Variogram.h"

#include <gtest/gtest.h>
#include <random>

namespace wabrin {
namespace {

// Every pair (a, b), a < b, in order: the straightforward sum.
std::vector<SemivarianceBin> AllPairs(const std::vector<GridSample>& samples, double maxDistance,
                                      int bins) {
    std::vector<double> sumD(static_cast<std::size_t>(bins)), sumG(sumD.size());
    std::vector<std::size_t> count(sumD.size());
    for (std::size_t a = 0; a < samples.size(); ++a)
        for (std::size_t b = a + 1; b < samples.size(); ++b) {
            const double dx = double(samples[a].x) - samples[b].x;
            const double dy = double(samples[a].y) - samples[b].y;
            const double d2 = dx * dx + dy * dy;
            if (d2 >= maxDistance * maxDistance || d2 == 0)
                continue;
            const double d = std::sqrt(d2);
            const auto k = std::min<std::size_t>(sumD.size() - 1,
                                                 static_cast<std::size_t>(d / maxDistance * bins));
            const double diff = samples[a].value - samples[b].value;
            sumD[k] += d;
            sumG[k] += 0.5 * diff * diff;
            ++count[k];
        }
    std::vector<SemivarianceBin> out;
    for (std::size_t k = 0; k < sumD.size(); ++k)
        if (count[k] > 0)
            out.push_back({sumD[k] / count[k], sumG[k] / count[k], count[k]});
    return out;
}

struct Case {
    const char* name;
    int points;
    int spread;         // positions within [-spread / 10, spread) each way
    double maxDistance; // beside the spread
    bool bWalk;         // a walk's steps (revisits, points on one spot) or scattered
};

TEST(Variogram, BinsAreThoseOfEveryPairSummedInOrder) {
    const Case cases[] = {
        {"a walk, radius-sized reach", 1500, 2000, 300, true},
        {"scattered, reach beyond the survey", 300, 200, 5000, false},
        {"scattered, reach tiny beside the survey", 2000, 60000, 3, false},
        {"a walk over one spot", 200, 4, 50, true},
        {"two points", 2, 100, 150, false},
        {"one point", 1, 100, 150, false},
    };
    for (const Case& c : cases) {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> at(-c.spread / 10, c.spread - 1);
        std::uniform_int_distribution<int> step(-7, 7);
        std::normal_distribution<double> noise(-60, 6);
        std::vector<GridSample> samples;
        int x = c.spread / 2, y = c.spread / 3;
        for (int k = 0; k < c.points; ++k) {
            if (c.bWalk) {
                x = std::clamp(x + step(random), 0, c.spread);
                y = std::clamp(y + step(random), 0, c.spread);
            } else {
                x = at(random);
                y = at(random);
            }
            samples.push_back({x, y, noise(random)});
        }
        const auto got = EmpiricalSemivariogram(samples, c.maxDistance, 12);
        const auto want = AllPairs(samples, c.maxDistance, 12);
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].distance, want[k].distance) << c.name << " bin " << k;
            EXPECT_EQ(got[k].semivariance, want[k].semivariance) << c.name << " bin " << k;
            EXPECT_EQ(got[k].pairs, want[k].pairs) << c.name << " bin " << k;
        }
    }
}

} // namespace
} // namespace wabrin
