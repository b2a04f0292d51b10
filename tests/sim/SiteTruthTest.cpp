// The truth of a simulated site is what its board measures on average: at a few positions
// of the sample site, many simulated sweeps agree with the computed expectation of every
// metric the truth knows.
#include "sim/SiteTruth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace wabrin {
namespace {

constexpr std::uint32_t kSwept[] = {48240, 48740, 49240, 103600}; // channels 1, 6, 11, 36

struct Measured {
    double meanPeak = 0, meanDbm = 0, median = 0, p90 = 0, occupancy = 0;
};

// sweeps sweeps of n readings on each swept channel at (x, y) metres.
Measured Measure(const CSiteField& field, double x, double y, int sweeps, int n) {
    CSimRandom random(77);
    const std::vector<double> received = field.ReceivedMw(x, y);
    std::vector<double> pooled;
    double peaks = 0, mw = 0;
    for (int s = 0; s < sweeps; ++s) {
        double peak = -1e9;
        for (std::uint32_t f : kSwept) {
            const std::vector<CSiteField::Contribution> c = field.Contributions(received, f);
            for (int i = 0; i < n; ++i) {
                const double r = field.Read(c, random).totalDbm;
                peak = std::max(peak, r);
                pooled.push_back(r);
                mw += std::pow(10.0, r / 10);
            }
        }
        peaks += peak;
    }
    std::sort(pooled.begin(), pooled.end());
    Measured m;
    m.meanPeak = peaks / sweeps;
    m.meanDbm = 10 * std::log10(mw / pooled.size());
    m.median = pooled[pooled.size() / 2];
    m.p90 = pooled[pooled.size() * 9 / 10];
    m.occupancy = 100.0 * (pooled.end() - std::lower_bound(pooled.begin(), pooled.end(), -85.0)) /
                  pooled.size();
    return m;
}

TEST(SiteTruth, IsWhatTheBoardMeasuresOnAverage) {
    const Result<SiteModel> model = ReadSiteModel(WABRIN_SOURCE_DIR "/res/sample-site.json");
    ASSERT_TRUE(model.ok());
    const CSiteField field(model.value());
    TruthOptions o;
    o.swept.assign(std::begin(kSwept), std::end(kSwept));
    o.recordsPerChannel = 100;
    // Beside an access point, in a room behind walls, and in the far corner.
    for (const auto& [x, y] : {std::pair{4.0, 5.0}, std::pair{13.0, 16.0}, std::pair{26.0, 18.5}}) {
        const Measured m = Measure(field, x, y, 400, o.recordsPerChannel);
        auto truth = [&](Metric metric) {
            o.metric = metric;
            return TruthAt(field, x, y, o);
        };
        EXPECT_NEAR(m.meanPeak, truth(Metric::Peak), 0.25) << x << "," << y;
        EXPECT_NEAR(m.meanDbm, truth(Metric::Mean), 0.2) << x << "," << y;
        EXPECT_NEAR(m.median, truth(Metric::Median), 0.3) << x << "," << y;
        EXPECT_NEAR(m.p90, truth(Metric::P90), 0.3) << x << "," << y;
        EXPECT_NEAR(m.occupancy, truth(Metric::Occupancy), 1.0) << x << "," << y;
    }
}

TEST(SiteTruth, HasNoValueWithoutASweptChannelInTheSelection) {
    const CSiteField field(SiteModel{});
    TruthOptions o;
    o.swept = {48240};
    o.selection = ChannelSelection::Band5();
    EXPECT_TRUE(std::isnan(TruthAt(field, 1, 1, o)));
    o.selection = ChannelSelection::All();
    // An empty site reads its noise floor everywhere.
    EXPECT_NEAR(TruthAt(field, 1, 1, o), -95, 1e-3);
}

} // namespace
} // namespace wabrin
