// Comparisons of walks over a simulated site: two visits of an unchanged site differ only as
// their readings spread, and a zone 6 dB stronger stands out from that spread.
#include "coverage/MapArea.h"
#include "coverage/Significance.h"
#include "mapview/MapPicture.h"
#include "tools/ToolRunner.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <unistd.h>

namespace wabrin {
namespace {

const std::string kSite = WABRIN_TEST_DATA "/tools/two-cells-site.json";
const std::string kStrongerEast = WABRIN_TEST_DATA "/tools/two-cells-site-east-6db.json";
const std::string kPlan = WABRIN_SOURCE_DIR "/res/sample.qpf";
const std::string kKillAfter = "timeout -s KILL 120 ";
// The sites' wall between the two cells, and the map's radius (5 m at 2 cm a pixel).
constexpr int kWallX = 700;
constexpr int kRadius = 250;

// Three walks of the same 24 points (channels 1, 6 and 11, 500 readings each): two
// visits of the site and one of the site with the east access point 6 dB stronger.
class SimCompareTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::filesystem::temp_directory_path() /
                ("wabrin-sim-compare-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_dir);
        for (int y = 150; y < 1000; y += 250)
            for (int x : {100, 350, 600, 850, 1100, 1300}) {
                const std::string at =
                    " --channels 1,6,11 --at " + std::to_string(x) + "," + std::to_string(y) + " ";
                for (const auto& [site, seed, file] :
                     {std::tuple(kSite, "1", "first.wsd"), std::tuple(kSite, "2", "second.wsd"),
                      std::tuple(kStrongerEast, "3", "stronger.wsd")}) {
                    const test::ToolResult r = test::RunTool(
                        "board record --site " + site + " --seed " + seed + at + Path(file),
                        kKillAfter);
                    ASSERT_EQ(r.status, 0) << r.err;
                }
            }
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_dir); }
    static std::string Path(const char* name) { return (s_dir / name).string(); }

    // wabrin-tool map's summary of after against before on channel 6, as the surveyor
    // would ask for it (the plan's scale: radius 5 m, cell 0.1 m).
    static std::string Summary(const char* after, const char* before, const char* metric) {
        const test::ToolResult r = test::RunTool(
            "map " + Path(after) + " --compare " + Path(before) + " --projection " + kPlan +
            " --metres-per-pixel 0.02 --channel 6 --metric " + metric + " -o " + Path("d.png"));
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = test::Lines(r.out);
        return lines.empty() ? std::string() : lines.back();
    }

    static std::filesystem::path s_dir;
};
std::filesystem::path SimCompareTool::s_dir;

// Better plus worse, in percent of the nodes, from a summary line.
double Flagged(const std::string& line) {
    std::smatch m;
    if (!std::regex_match(line, m,
                          std::regex(R"(median -?[0-9.]+ (dB|pp); better by >=[0-9]+ \1 )"
                                     R"(([0-9.]+) %; worse by >=[0-9]+ \1 ([0-9.]+) %; )"
                                     R"(no significant change [0-9.]+ %)")))
        return 100;
    return std::stod(m[2]) + std::stod(m[3]);
}

TEST_F(SimCompareTool, TwoVisitsOfAnUnchangedSiteFlagFewNodes) {
    for (const char* metric : {"peak", "mean", "median", "p90", "p10", "occupancy"}) {
        const std::string line = Summary("second.wsd", "first.wsd", metric);
        std::printf("%s, two visits: %s\n", metric, line.c_str());
        EXPECT_LT(Flagged(line), 5.0) << metric << ": " << line;
    }
}

TEST_F(SimCompareTool, AZoneSixDbStrongerIsFlaggedAndLittleElse) {
    // The nodes well west of the wall (beyond the radius) did not change; those well east
    // of it are 6 dB up. Measured on the tool's own map (radius 250, cell 5 pixels).
    const GridSize size = GridOnPlan(1400, 1000, 5);
    struct Share {
        std::size_t nodes = 0, flagged = 0;
        double Percent() const { return nodes ? 100.0 * flagged / nodes : 0; }
    };
    for (const Metric metric : {Metric::Peak, Metric::Mean, Metric::Median, Metric::P90}) {
        std::vector<PointSample> before, after;
        ASSERT_TRUE(ReadPointSamples(Path("first.wsd"), metric, ChannelSelection::Channel(48740),
                                     kDefaultThresholdDbm, before));
        ASSERT_TRUE(ReadPointSamples(Path("stronger.wsd"), metric, ChannelSelection::Channel(48740),
                                     kDefaultThresholdDbm, after));
        const CCoverageGrid a = GridOfSamples(after, size, kRadius);
        const GridComparison c =
            CompareGrids(a, after, GridOfSamples(before, size, kRadius), before, {});
        Share west, east, eastBetter;
        for (int j = 0; j < size.rows; ++j)
            for (int i = 0; i < size.columns; ++i) {
                const std::size_t k = static_cast<std::size_t>(j) * size.columns + i;
                const double d = c.difference[k];
                if (d != d)
                    continue;
                const bool bFlagged = Significant(d, c.margin[k]) && std::abs(d) >= 3;
                const int x = i * size.cell;
                Share& zone = x <= kWallX - kRadius ? west : east;
                if (x > kWallX - kRadius && x < kWallX + kRadius)
                    continue;
                ++zone.nodes;
                zone.flagged += bFlagged;
                if (&zone == &east) {
                    ++eastBetter.nodes;
                    eastBetter.flagged += bFlagged && d > 0;
                }
            }
        std::printf("%s, east 6 dB stronger: west flagged %.1f %%, east better %.1f %%; %s\n",
                    MetricName(metric), west.Percent(), eastBetter.Percent(),
                    Summary("stronger.wsd", "first.wsd", MetricName(metric)).c_str());
        ASSERT_GT(west.nodes, 1000u);
        ASSERT_GT(east.nodes, 1000u);
        EXPECT_LT(west.Percent(), 5.0) << MetricName(metric);
        // The mean and the upper decile follow the access point's power; the peak and the
        // median of these readings spread too widely for 6 dB to show at every node.
        if (metric == Metric::Mean || metric == Metric::P90) {
            EXPECT_GT(eastBetter.Percent(), 80.0) << MetricName(metric);
        }
    }
}

TEST_F(SimCompareTool, ThePictureHatchesTheNodesWithoutASignificantChange) {
    // The mean: the west did not change, the east is 6 dB up at every node (above).
    Summary("stronger.wsd", "first.wsd", "mean");
    const QImage picture(QString::fromStdString(Path("d.png")));
    ASSERT_EQ(picture.size(), QSize(1400, 1000));
    auto hatchedShare = [&](int x0, int x1) {
        int hatched = 0, all = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = x0; x < x1; ++x, ++all)
                hatched += picture.pixel(x, y) == kHatchColour;
        return 100.0 * hatched / all;
    };
    // kHatchWidth pixels in every kHatchPeriod carry the lines: a third where hatched.
    EXPECT_GT(hatchedShare(0, kWallX - kRadius), 20.0);
    EXPECT_LT(hatchedShare(kWallX + kRadius, 1400), 0.5);
}

// board record --site reads the same on every run; --seed N is another visit's readings,
// the same again for the same N.
TEST(SimRecordSeed, AnotherSeedIsAnotherVisitAndTheSameSeedTheSameOne) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wabrin-sim-seed-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto record = [&](const std::string& seed, const char* file) {
        const std::string path = (dir / file).string();
        const test::ToolResult r = test::RunTool("board record --site " + kSite + seed +
                                                     " --channels 6 --at 300,500 " + path,
                                                 kKillAfter);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<PointSample> samples;
        EXPECT_TRUE(ReadPointSamples(path, Metric::Mean, ChannelSelection::All(),
                                     kDefaultThresholdDbm, samples));
        return samples.empty() ? std::optional<double>() : samples[0].value;
    };
    const std::optional<double> plain = record("", "a.wsd");
    ASSERT_TRUE(plain);
    EXPECT_EQ(record("", "b.wsd"), plain);
    const std::optional<double> first = record(" --seed 1", "c.wsd");
    EXPECT_NE(first, plain);
    EXPECT_EQ(record(" --seed 1", "d.wsd"), first);
    EXPECT_NE(record(" --seed 2", "e.wsd"), first);

    for (const auto& [args, problem] :
         {std::pair<std::string, const char*>("--port /dev/null --seed 1",
                                              "--seed goes with --site"),
          std::pair<std::string, const char*>("--site " + kSite + " --seed x",
                                              "--seed needs a whole number")}) {
        const test::ToolResult r = test::RunTool(
            "board record " + args + " --channels 6 --at 1,1 " + (dir / "f.wsd").string());
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(problem), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace wabrin
