// The simulated site: the field is the same for the same seed, walls take their
// attenuation off, channels no transmitter reaches read the noise floor, the transmit
// mask spreads a channel into its neighbours, shadowing has the asked spread and
// correlation, and occupancy follows the duty cycles.
#include "sim/SiteField.h"
#include "sim/SimBoardSupport.h"
#include "sim/SpectralMask.h"
#include "survey/BoardRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace wabrin {
namespace {

// One access point on channel 6 at (5, 5) m, plan 1 px = 0.1 m.
SiteModel OneAccessPoint() {
    SiteModel m;
    m.metresPerPixel = 0.1;
    m.seed = 42;
    m.accessPoints.push_back({"ap", 5, 5, 6, 20, 20, 1.0});
    return m;
}

// The total powers (dBm) of one sweep of the channel at plan pixel (x, y).
std::vector<double> SweepAt(const SiteModel& model, double x, double y, std::uint32_t frequency,
                            std::uint16_t records, std::vector<std::int16_t>* pRanges = nullptr) {
    CSimBoard board(7);
    board.SetSite(std::make_shared<CSiteField>(model), [=] {
        return CSimBoard::PlanPosition{x, y};
    });
    Feed(board, SweepCommand(records, {frequency}));
    std::vector<double> powers;
    for (const Packet& p : Drain(board))
        if (p.type == 11) {
            powers.push_back(TotalPower(p.data.data()) / 16.0);
            for (int r = 0; pRanges && r < kRangePowerCount; ++r)
                pRanges->push_back(RangePower(p.data.data(), r));
        }
    return powers;
}

constexpr std::uint32_t kChannel6 = 48740, kChannel1 = 48240, kChannel149 = 114900;

TEST(SiteFieldTest, TheSameSeedGivesTheSameFieldAndTheSameReadings) {
    SiteModel model = OneAccessPoint();
    model.walls.push_back({0, 10, 20, 10, 6});
    const CSiteField a(model), b(model);
    model.seed = 43;
    const CSiteField other(model);
    int differ = 0;
    for (double x = 0; x < 20; x += 1.7)
        for (double y = 0; y < 20; y += 2.3) {
            EXPECT_EQ(a.ReceivedDbm(0, x, y), b.ReceivedDbm(0, x, y));
            differ += a.ReceivedDbm(0, x, y) != other.ReceivedDbm(0, x, y);
        }
    EXPECT_GT(differ, 50); // another seed, another field
    EXPECT_EQ(SweepAt(OneAccessPoint(), 120, 30, kChannel6, 50),
              SweepAt(OneAccessPoint(), 120, 30, kChannel6, 50));
}

TEST(SiteFieldTest, AWallBetweenTheAccessPointAndAPositionTakesOffItsAttenuation) {
    SiteModel open = OneAccessPoint();
    open.propagation.fadingSigmaDb = 0;
    SiteModel walled = open;
    walled.walls.push_back({0, 8, 20, 8, 12.5}); // between y = 5 and y = 11
    const CSiteField a(open), b(walled);
    for (double x : {1.0, 5.0, 13.0}) {
        EXPECT_NEAR(a.ReceivedDbm(0, x, 11) - b.ReceivedDbm(0, x, 11), 12.5, 1e-9) << x;
        EXPECT_EQ(a.ReceivedDbm(0, x, 7), b.ReceivedDbm(0, x, 7)) << x; // same side
    }
    // And as the board reads it (one metre past the wall, far above the noise).
    const std::vector<double> before = SweepAt(open, 50, 90, kChannel6, 20);
    const std::vector<double> after = SweepAt(walled, 50, 90, kChannel6, 20);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(before[i] - after[i], 12.5, 0.1);
}

TEST(SiteFieldTest, AChannelFarFromEveryTransmitterReadsTheNoiseFloor) {
    SiteModel model = OneAccessPoint();
    model.interferers.push_back({"oven", 6, 6, 2450, 20, 10, 0.5});
    std::vector<std::int16_t> ranges;
    const std::vector<double> powers = SweepAt(model, 50, 50, kChannel149, 100, &ranges);
    ASSERT_EQ(powers.size(), 100u);
    for (double p : powers)
        EXPECT_EQ(p, model.noiseFloorDbm);
    for (std::int16_t r : ranges)
        EXPECT_EQ(r, 0); // no range holds anything above its noise
    // The access point's own channel, right beside it, does not.
    for (double p : SweepAt(model, 50, 50, kChannel6, 20))
        EXPECT_GT(p, model.noiseFloorDbm + 40);
}

TEST(SiteFieldTest, TheTransmitMaskLeaksIntoNeighboursLessWithDistance) {
    // Channel 6's 20 MHz block seen in the 20 MHz of channels 6, 7, ... 13.
    double previous = 2;
    for (int step = 0; step <= 7; ++step) {
        const double centre = 2437 + 5 * step;
        const double share = OfdmShareIn(2437, 20, centre - 10, centre + 10);
        EXPECT_LT(share, previous) << step;
        previous = share;
    }
    EXPECT_GT(OfdmShareIn(2437, 20, 2427, 2447), 0.95);
    // Five channels (25 MHz) away, between the -28 and -40 dBr points of the mask.
    const double far = 10 * std::log10(OfdmShareIn(2437, 20, 2452, 2472));
    EXPECT_LT(far, -28);
    EXPECT_GT(far, -45);
    EXPECT_EQ(OfdmShareIn(2437, 20, 2470, 2490), 0); // beyond the mask's end
    EXPECT_DOUBLE_EQ(OfdmMaskDbr(10, 20), -10);
    EXPECT_DOUBLE_EQ(OfdmMaskDbr(-25, 20), -34);
    EXPECT_DOUBLE_EQ(OfdmMaskDbr(50, 40), -36.5);
    // An 80 MHz block at 5210 MHz fills channels 36 to 48, symmetrically about its centre
    // and nearly a quarter each (the outer two lose the edge's roll-off).
    EXPECT_NEAR(OfdmShareIn(5210, 80, 5170, 5190), OfdmShareIn(5210, 80, 5230, 5250), 1e-9);
    EXPECT_NEAR(OfdmShareIn(5210, 80, 5190, 5210), OfdmShareIn(5210, 80, 5210, 5230), 1e-9);
    EXPECT_NEAR(OfdmShareIn(5210, 80, 5170, 5190), 0.25, 0.01);
}

TEST(SiteFieldTest, ShadowingHasItsSpreadAndItsCorrelation) {
    const CShadowField field(9, 4.0, 3.0);
    std::vector<double> values, nearPairs, farPairs;
    CSimRandom random(3);
    double sumNear = 0, sumFar = 0, sumSquares = 0;
    constexpr int kPositions = 4000;
    for (int i = 0; i < kPositions; ++i) {
        const double x = 1000 * random.Uniform(), y = 1000 * random.Uniform();
        const double v = field.At(x, y);
        sumSquares += v * v;
        sumNear += v * field.At(x + 0.3, y); // exp(-0.1) = 0.90
        sumFar += v * field.At(x, y + 15.0); // exp(-5) = 0.007
    }
    const double variance = sumSquares / kPositions;
    EXPECT_NEAR(std::sqrt(variance), 4.0, 0.5);
    EXPECT_NEAR(sumNear / kPositions / variance, 0.90, 0.08);
    EXPECT_NEAR(sumFar / kPositions / variance, 0.0, 0.12);
    EXPECT_EQ(CShadowField(9, 0, 3).At(12, 34), 0);
}

TEST(SiteFieldTest, OccupancyFollowsTheDutyCycle) {
    SiteModel model = OneAccessPoint();
    model.accessPoints[0].duty = 0.3;
    const std::vector<double> powers = SweepAt(model, 60, 60, kChannel6, 1000);
    const auto busy =
        std::count_if(powers.begin(), powers.end(), [](double p) { return p >= -85; });
    EXPECT_NEAR(busy / 1000.0, 0.3, 0.05);
    // Off the air, a reading is the noise floor.
    for (double p : powers)
        EXPECT_TRUE(p >= -85 || p == model.noiseFloorDbm);
    // Channel 1 hears channel 6 through the mask only: well below the channel itself.
    const std::vector<double> leak = SweepAt(model, 60, 60, kChannel1, 1000);
    EXPECT_LT(*std::max_element(leak.begin(), leak.end()),
              *std::max_element(powers.begin(), powers.end()) - 25);
}

struct BadSite {
    const char* text;
    const char* reason;
};

TEST(SiteModelTest, RefusesWhatIsWrongAndSaysWhere) {
    const BadSite cases[] = {
        {"[1]", "the file must be a JSON object"},
        {"{", "not a JSON text"},
        {R"({"seed": 1})", "metresPerPixel is missing"},
        {R"({"metresPerPixel": 0.02, "accessPoints": [{"x": 1, "y": 2, "channel": 15}]})",
         "accessPoints[0].channel must be a channel of the board's table"},
        {R"({"metresPerPixel": 0.02, "accessPoints": [{"x": 1, "y": 2, "channel": 6, "widthMHz": 80}]})",
         "accessPoints[0].widthMHz of 80 exists only at 5 GHz"},
        {R"({"metresPerPixel": 0.02, "walls": [{"from": [0, 0], "to": [1], "attenuationDb": 3}]})",
         "walls[0].to must be a point [x, y] in metres"},
        {R"({"metresPerPixel": 0.02, "interferers": [{"x": 1, "y": 1, "centreMHz": 2450, "duty": 2}]})",
         "interferers[0].duty must be a number from 0 to 1"},
    };
    for (const BadSite& c : cases) {
        const Result<SiteModel> m = ParseSiteModel(c.text, "site.json");
        ASSERT_FALSE(m.ok()) << c.text;
        EXPECT_EQ(m.error().reason, c.reason) << c.text;
    }
}

TEST(SiteModelTest, ReadsTheSampleSite) {
    const Result<SiteModel> m = ReadSiteModel(WABRIN_SOURCE_DIR "/res/sample-site.json");
    ASSERT_TRUE(m.ok()) << m.error().Text();
    EXPECT_EQ(m->accessPoints.size(), 5u);
    EXPECT_EQ(m->interferers.size(), 1u);
    EXPECT_GT(m->walls.size(), 10u);
}

} // namespace
} // namespace wabrin
