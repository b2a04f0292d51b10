// wabrin-tool on a simulated site: sim truth's grid, board record --site and the position
// pipe of board simulate --site, and a walk over the sample site whose map lies within a
// measured bound of the truth (map --truth).
#include "coverage/Grid.h"
#include "sim/SimRandom.h"
#include "tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace wabrin {
namespace {

const std::string kSite = WABRIN_SOURCE_DIR "/res/sample-site.json";
const std::string kPlan = WABRIN_SOURCE_DIR "/res/sample.qpf";
const std::string kKillAfter = "timeout -s KILL 120 ";

class SimSiteTool : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("wabrin-sim-tool-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // The values of a CSV grid, by node "x,y".
    static std::map<std::string, std::string> Nodes(const std::string& path) {
        std::ifstream in(path);
        std::map<std::string, std::string> nodes;
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            const std::size_t comma = line.rfind(',');
            nodes[line.substr(0, comma)] = line.substr(comma + 1);
        }
        return nodes;
    }

    std::filesystem::path m_dir;
};

TEST_F(SimSiteTool, TruthLiesOnTheMapsGridAndIsStrongestNearAnAccessPoint) {
    const test::ToolResult r = test::RunTool("sim truth " + kSite + " --projection " + kPlan +
                                             " --cell 20 --channel 1 -o " + Path("t.csv"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<std::string, std::string> nodes = Nodes(Path("t.csv"));
    const GridSize size = GridOnPlan(1400, 1000, 20);
    EXPECT_EQ(nodes.size(), static_cast<std::size_t>(size.columns * size.rows));
    // Channel 1's access point is in the reception (plan 170,200); the storage room at
    // the far corner lies behind several walls.
    const double nearAp = std::stod(nodes.at("160,200"));
    const double storage = std::stod(nodes.at("1300,900"));
    EXPECT_GT(nearAp, -50);
    EXPECT_LT(storage, nearAp - 25);
    for (const auto& [node, value] : nodes) {
        ASSERT_FALSE(value.empty()) << node;
        EXPECT_GE(std::stod(value), -95) << node; // never below the noise floor
    }
}

TEST_F(SimSiteTool, TruthRefusesWhatItCannotKnow) {
    const std::string base =
        "sim truth " + kSite + " --projection " + kPlan + " -o " + Path("t.csv");
    struct Case {
        std::string args;
        const char* problem;
    } const cases[] = {
        {base + " --metric range2", "the truth has no metric 'range2'"},
        {"sim truth " + kSite + " -o " + Path("t.csv"), "no projection given"},
        {base + " --radius 100", "unknown option '--radius'"},
        {base + " --swept 1,15", "--swept needs channels of the board's table, not '15'"},
        {"sim untruth", "unknown sim command 'untruth'"},
    };
    for (const Case& c : cases) {
        const test::ToolResult r = test::RunTool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
    }
    const test::ToolResult missing = test::RunTool(
        "sim truth " + Path("none.json") + " --projection " + kPlan + " -o " + Path("t.csv"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.json': No such file or directory"), std::string::npos)
        << missing.err;
}

// The walk below measures 7.0 dB (mae 4.8 dB, bias +2.1 dB) with the radius-150 local
// Shepard map; the bound leaves room for the last digits of another libm, not for a
// worse map.
constexpr double kWalkRmseBound = 8.0;

// A surveyor's walk over the sample floor: one point per 10 square metres (a jittered
// grid 158 plan pixels apart, 2 cm a pixel), each swept on channels 1, 6, 11, 36 and 149
// (300 readings each: the board's share for five channels), then the peak map measured
// against the truth of the same sweep.
TEST_F(SimSiteTool, AWalkOverTheSampleSiteMapsTheTruthWithinTheMeasuredBound) {
    const std::string walk = Path("walk.wsd");
    CSimRandom random(11);
    int points = 0;
    for (double y = 40 + 79; y < 960; y += 158)
        for (double x = 40 + 79; x < 1360; x += 158) {
            const int px = static_cast<int>(x + 60 * (random.Uniform() - 0.5));
            const int py = static_cast<int>(y + 60 * (random.Uniform() - 0.5));
            const test::ToolResult r =
                test::RunTool("board record --site " + kSite + " --channels 1,6,11,36,149 --at " +
                                  std::to_string(px) + "," + std::to_string(py) + " " + walk,
                              kKillAfter);
            ASSERT_EQ(r.status, 0) << r.err;
            ++points;
        }
    ASSERT_GE(points, 45);
    const test::ToolResult truth =
        test::RunTool("sim truth " + kSite + " --projection " + kPlan +
                      " --cell 8 --swept 1,6,11,36,149 --records 300 -o " + Path("truth.csv"));
    ASSERT_EQ(truth.status, 0) << truth.err;
    const test::ToolResult map =
        test::RunTool("map " + walk + " --projection " + kPlan + " --cell 8 --truth " +
                      Path("truth.csv") + " -o " + Path("map.csv"));
    ASSERT_EQ(map.status, 0) << map.err;
    const std::vector<std::string> lines = test::Lines(map.out);
    ASSERT_FALSE(lines.empty());
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(lines.back(), m,
                         std::regex(R"(rmse ([0-9.]+) dB; mae ([0-9.]+) dB; bias (-?[0-9.]+) dB; )"
                                    R"(agree ([0-9.]+) % at -67 dBm)")))
        << lines.back();
    std::printf("walk of %d points: %s\n", points, lines.back().c_str());
    EXPECT_LT(std::stod(m[1]), kWalkRmseBound);
}

TEST_F(SimSiteTool, AMapMeasuredAgainstItselfHasNoError) {
    // Any survey will do; a map's own CSV is a truth on its grid.
    const std::string survey = Path("s.wsd");
    ASSERT_EQ(test::RunTool("board record --site " + kSite + " --channels 6 --at 700,500 " + survey)
                  .status,
              0);
    ASSERT_EQ(test::RunTool("map " + survey + " --cell 10 -o " + Path("m.csv")).status, 0);
    const test::ToolResult r =
        test::RunTool("map " + survey + " --cell 10 --truth " + Path("m.csv") +
                      " --agree-at -80 -o " + Path("m2.csv"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::Lines(r.out).back(),
              "rmse 0.0 dB; mae 0.0 dB; bias 0.0 dB; agree 100.0 % at -80 dBm");
    // A truth of another grid is refused.
    const test::ToolResult other = test::RunTool("map " + survey + " --cell 5 --truth " +
                                                 Path("m.csv") + " -o " + Path("m3.csv"));
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("not a grid of this map"), std::string::npos) << other.err;
}

// board simulate --site in a process of its own learns the surveyor's position from its
// pipe, which board record --control writes before its sweep.
TEST_F(SimSiteTool, ASimulatedBoardInAnotherProcessMeasuresWhereRecordSaysTheSurveyorStands) {
    const std::string control = Path("position");
    const std::string command = "sh -c 'echo $$; exec " + kKillAfter + WABRIN_BINARY_DIR +
                                "/tools/wabrin-tool board simulate --unpaced --site " + kSite +
                                " --control " + control + "' 2>/dev/null";
    FILE* pServer = popen(command.c_str(), "r");
    ASSERT_TRUE(pServer);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, pServer));
    const pid_t server = static_cast<pid_t>(std::atol(line));
    ASSERT_TRUE(std::fgets(line, sizeof line, pServer));
    const std::string device = std::string(line).substr(0, std::string(line).find('\n'));
    auto peak = [&](const char* at) {
        const test::ToolResult r =
            test::RunTool("board record --port " + device + " --control " + control +
                              " --channels 1 --at " + at + " " + Path("walk.wsd"),
                          kKillAfter);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::size_t p = r.out.find("peak ");
        return p == std::string::npos ? 0 : std::stoi(r.out.substr(p + 5));
    };
    const int nearAp = peak("170,230");
    const int storage = peak("1300,900");
    kill(server, SIGTERM);
    pclose(pServer);
    EXPECT_GT(nearAp, -45);
    EXPECT_LT(storage, nearAp - 25);
    EXPECT_FALSE(std::filesystem::exists(control)); // the simulator removed its pipe
}

} // namespace
} // namespace wabrin
