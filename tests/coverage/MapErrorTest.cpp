// A map against its truth: the error statistics over the nodes where both have a value,
// the summary line, and the truth grid read back from CSV.
#include "coverage/MapError.h"
#include "coverage/GridCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace wabrin {
namespace {

constexpr double N = kNoValue;

TEST(MapError, CountsOnlyNodesWhereBothHaveAValue) {
    const std::vector<double> map = {-60, -70, N, -80, -66};
    const std::vector<double> truth = {-62, -70, -50, N, -68};
    // Only nodes 0, 1 and 4 have both values; map minus truth there is 2, 0 and 2, so rmse is
    // sqrt(8/3), mae 4/3, and bias is +4/3 because the map reads high.
    const MapError e = CompareWithTruth(map, truth, -67);
    EXPECT_EQ(e.nodes, 3u);
    EXPECT_NEAR(e.rmseDb, std::sqrt(8.0 / 3), 1e-12);
    EXPECT_NEAR(e.maeDb, 4.0 / 3, 1e-12);
    EXPECT_NEAR(e.biasDb, 4.0 / 3, 1e-12);
    // -66 against -68 straddles -67: one node of three disagrees.
    EXPECT_NEAR(e.agreePercent, 200.0 / 3, 1e-12);
    // Figures print to one decimal (1.633 gives 1.6, 66.67 gives 66.7), while the level prints
    // with only the digits it has, as -67 here and -67.5 below.
    EXPECT_EQ(MapErrorLine(e, "dBm"),
              "rmse 1.6 dB; mae 1.3 dB; bias 1.3 dB; agree 66.7 % at -67 dBm");
    // A level exactly on a value counts as at or above it.
    EXPECT_EQ(CompareWithTruth({-67}, {-66}, -67).agreePercent, 100);
    EXPECT_EQ(MapErrorLine(CompareWithTruth({-70}, {-70}, -67.5), "dBm"),
              "rmse 0.0 dB; mae 0.0 dB; bias 0.0 dB; agree 100.0 % at -67.5 dBm");
}

class GridCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at once from sharing a file.
        m_path = std::filesystem::temp_directory_path() /
                 ("wabrin-grid-" + std::to_string(getpid()) + ".csv");
    }
    void TearDown() override { std::filesystem::remove(m_path); }
    void Write(const std::string& text) { std::ofstream(m_path) << text; }
    std::filesystem::path m_path;
};

TEST_F(GridCsvTest, ValuesComeBackAsWritten) {
    const GridSize size{3, 2, 5};
    // The NaN node and the other values are written and must read back unchanged, so the loop
    // below compares them exactly.
    const std::vector<double> values = {-61.25, N, -70, 0, -95.0625, 12.5};
    ASSERT_TRUE(WriteGridCsv(m_path.string(), values, size).ok());
    const Result<std::vector<double>> back = ReadGridCsv(m_path.string(), size);
    ASSERT_TRUE(back.ok()) << back.error().Text();
    ASSERT_EQ(back->size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::isnan(values[i]))
            EXPECT_TRUE(std::isnan(back.value()[i]));
        else
            EXPECT_EQ(back.value()[i], values[i]);
}

TEST_F(GridCsvTest, AGridOfOtherNodesIsRefused) {
    // With 2 columns, 2 rows and a cell of 5, the nodes lie at x and y of 0 and 5; the last row
    // has an empty value field and is still accepted.
    Write("x,y,value\n0,0,-60\n5,0,-61\n0,5,-62\n5,5,\n");
    EXPECT_TRUE(ReadGridCsv(m_path.string(), {2, 2, 5}).ok());
    // Each size differs from the file's in exactly one of cell, columns or rows.
    for (const GridSize other : {GridSize{2, 2, 4}, GridSize{3, 2, 5}, GridSize{2, 1, 5}}) {
        const Result<std::vector<double>> r = ReadGridCsv(m_path.string(), other);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().reason.find("not a grid of this map"), std::string::npos);
    }
    Write("x,y,value\n0,0,-60\n5,0,loud\n");
    EXPECT_EQ(ReadGridCsv(m_path.string(), {2, 1, 5}).error().reason,
              "'5,0,loud' has no number for its value");
    // A file without the x, y and value columns is refused.
    Write("a,b\n");
    EXPECT_FALSE(ReadGridCsv(m_path.string(), {1, 1, 5}).ok());
}

} // namespace
} // namespace wabrin
