// wabrin-tool map, run as the executable on survey files built byte by byte.
#include "coverage/ColourScale.h"
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

using test::Lines;

std::string ReadText(const std::string& path) {
    const test::Bytes bytes = test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The value column of the CSV row of plan pixel (x, y).
std::string ValueAt(const std::vector<std::string>& lines, int x, int y) {
    const std::string prefix = std::to_string(x) + "," + std::to_string(y) + ",";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return "missing";
}

class MapTool : public test::CSurveyFileTest {
protected:
    // Two live points on nodes of cell 4, a deleted one, and one on channel 36 only.
    void WriteSurvey(const std::string& path, int shift = 0) {
        test::Bytes b = test::FileStart();
        test::AddPointWithPowers(b, 8, 4, 2, 2, Shift({-960, -1280, -1440, -1600}, shift));
        test::AddPointWithPowers(b, 0, 0, 1, 1, Shift({-480}, shift), 1); // deleted
        test::AddPointWithPowers(b, 20, 12, 1, 1, Shift({-1121}, shift));
        test::AddPoint(b, 40, 40, 1, 1);
        test::AddScan(b, 103600, static_cast<std::int16_t>(-800 + shift));
        test::WriteBytes(path, b);
    }
    static std::vector<std::int16_t> Shift(std::vector<std::int16_t> powers, int shift) {
        for (std::int16_t& p : powers)
            p = static_cast<std::int16_t>(p + shift);
        return powers;
    }
    std::vector<std::string> Csv(const std::string& options) {
        const std::string out = m_dir.File("map.csv");
        const test::ToolResult r = test::RunTool("map " + m_path + " " + options + " -o " + out);
        EXPECT_EQ(r.status, 0) << r.err;
        return Lines(ReadText(out));
    }
};

TEST_F(MapTool, CsvHoldsEveryNodeInRowsWithValuesOnlyNearLivePoints) {
    WriteSurvey(m_path);
    const std::vector<std::string> lines = Csv("--radius 10 --band 2.4");

    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "x,y,value");
    // The points reach (40, 40): 11 x 11 nodes, y outer.
    ASSERT_EQ(lines.size(), 1u + 11 * 11);
    EXPECT_EQ(lines[1].substr(0, 4), "0,0,");
    EXPECT_EQ(lines[2].substr(0, 4), "4,0,");
    EXPECT_EQ(lines[12].substr(0, 4), "0,4,");
    EXPECT_EQ(ValueAt(lines, 8, 4), "-60") << "the peak over both channels";
    EXPECT_EQ(ValueAt(lines, 20, 12), "-70.0625");
    EXPECT_EQ(ValueAt(lines, 0, 0), "-60") << "the deleted point at (0, 0) takes no part";
    EXPECT_EQ(ValueAt(lines, 0, 12), "") << "more than the radius from every point";
    EXPECT_EQ(ValueAt(lines, 40, 40), "") << "no reading on 2.4 GHz";
}

TEST_F(MapTool, ChannelBandMetricAndThresholdChooseTheReadings) {
    WriteSurvey(m_path);
    struct Case {
        const char* options;
        int x, y;
        const char* value;
    } cases[] = {
        {"--channel 2", 8, 4, "-90"},
        {"--channel 1 --metric median", 8, 4, "-80"},
        {"--band 5", 40, 40, "-50"},
        {"--band 5", 8, 4, ""},
        {"--metric occupancy --threshold -90", 8, 4, "75"},
        {"--metric mean --channel 1", 8, 4, "-62.967"},
        {"--metric range1", 8, 4, ""},
    };
    for (const Case& c : cases) {
        const std::string value = ValueAt(Csv(std::string(c.options) + " --radius 10"), c.x, c.y);
        EXPECT_EQ(value.substr(0, std::string(c.value).size()), c.value) << c.options;
    }
}

// A selection the survey never swept draws no empty map: it fails and says why. A range
// power without a value is measured all the same (a blank map, not this failure).
TEST_F(MapTool, ASelectionNobodyMeasuredFailsWithoutAMap) {
    WriteSurvey(m_path);
    struct Case {
        std::string options;
        std::string message;
    } const cases[] = {
        {"--channel 3", "wabrin-tool: Channel 3 was not measured in this survey.\n"},
        {"--channel 40 --metric occupancy",
         "wabrin-tool: Channel 40 was not measured in this survey.\n"},
        {"--channel 2 --compare " + m_dir.File("Only5.wsd"),
         "wabrin-tool: Channel 2 was not measured in '" + m_dir.File("Only5.wsd") + "'.\n"},
    };
    test::Bytes only5 = test::FileStart();
    test::AddPoint(only5, 40, 40, 1, 1);
    test::AddScan(only5, 103600, -800);
    test::WriteBytes(m_dir.File("Only5.wsd"), only5);
    for (const Case& c : cases) {
        const std::string out = m_dir.File("none.png");
        const test::ToolResult r = test::RunTool("map " + m_path + " " + c.options + " -o " + out);
        EXPECT_EQ(r.status, 1) << c.options;
        EXPECT_EQ(r.err, c.message) << c.options;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.options;
    }
    EXPECT_EQ(test::RunTool("map " + m_path + " --metric range1 -o " + m_dir.File("r.csv")).status,
              0);
}

TEST_F(MapTool, BadOptionsAreUsageErrorsAndBadFilesFailures) {
    WriteSurvey(m_path);
    const std::string out = " -o " + m_dir.File("x.csv");
    const std::string usage[] = {
        "",                           // no output
        "-o out.txt",                 // neither PNG nor CSV
        "--channel 15" + out,         // not a channel of the board
        "--channel 1 --band 5" + out, // both
        "--band 3" + out,
        "--metric loudness" + out,
        "--scale -30,-95" + out,
        "--opacity 2" + out,
        "--radius 0" + out,
        "--cell 2.5" + out,
        "--frobnicate" + out,
        out + " --compare",
        "--colours bands --compare " + m_path + out,
        "--method idw" + out,
        "--method" + out,
        "--metric uncertainty --compare " + m_path + out,
        "--next --compare " + m_path + out,
    };
    for (const std::string& options : usage) {
        const test::ToolResult r = test::RunTool("map " + m_path + " " + options);
        EXPECT_EQ(r.status, 2) << options << "\n" << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << options;
    }
    const test::ToolResult missing = test::RunTool("map " + m_dir.File("none.wsd") + out);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.wsd"), std::string::npos) << missing.err;
}

TEST_F(MapTool, TellsTheMethodOnStderrAndWithNextTheSpotToMeasureAsTheLastLine) {
    WriteSurvey(m_path);
    const std::string out = m_dir.File("next.csv");
    const test::ToolResult r =
        test::RunTool("map " + m_path + " --radius 30 --band 2.4 --next -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("method shepard (auto); leave-one-out rmse shepard"), std::string::npos)
        << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "next %d,%d", &x, &y), 2) << lines.back();
    // Within the radius of one of the two live points of 2.4 GHz.
    const bool bNear = (x - 8) * (x - 8) + (y - 4) * (y - 4) < 30 * 30 ||
                       (x - 20) * (x - 20) + (y - 12) * (y - 12) < 30 * 30;
    EXPECT_TRUE(bNear) << lines.back();
    // The uncertainty map: a value where the map has one, in dB, none far away.
    const std::vector<std::string> sigma = Csv("--radius 10 --band 2.4 --metric uncertainty");
    EXPECT_NE(ValueAt(sigma, 8, 4), "");
    EXPECT_EQ(ValueAt(sigma, 0, 12), "");
}

TEST_F(MapTool, AnOccupancyComparisonIsInPercentagePointsWithinTheReadingsSpread) {
    WriteSurvey(m_path);
    const std::string stronger = m_dir.File("Stronger.wsd");
    WriteSurvey(stronger, 48); // 3 dB up: at -78 dBm, (8, 4) is busy 50 % instead of 25 %
    const test::ToolResult r =
        test::RunTool("map " + stronger + " --compare " + m_path +
                      " --metric occupancy --threshold -78 --radius 10 -o " + m_dir.File("d.csv"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Four readings at (8, 4): 25 points up is well within their binomial spread
    // (100 sqrt(0.25 0.75 / 4) = 21.7 pp), so no node counts as worse.
    EXPECT_EQ(Lines(r.out).back(), "median 0.0 pp; better by >=10 pp 0.0 %; worse by >=10 pp "
                                   "0.0 %; no significant change 100.0 %");
    EXPECT_EQ(ValueAt(Lines(ReadText(m_dir.File("d.csv"))), 8, 4), "25");
}

TEST_F(MapTool, WithAScaleTheRadiusAndTheCellAreMetres) {
    WriteSurvey(m_path);
    // 0.05 m per pixel: the defaults 5 m and 0.1 m are 100 and 2 plan pixels.
    const std::vector<std::string> metres = Csv("--metres-per-pixel 0.05");
    EXPECT_EQ(metres, Csv("--radius 100 --cell 2"));
    EXPECT_NE(metres, Csv("")) << "without a scale, 150 and 4 plan pixels";
    EXPECT_EQ(Csv("--metres-per-pixel 0.05 --radius 0.5m --cell 0.2m"),
              Csv("--radius 10 --cell 4"));
    // A plain number stays plan pixels with a scale too.
    EXPECT_EQ(Csv("--metres-per-pixel 0.05 --radius 10 --cell 4"), Csv("--radius 10 --cell 4"));

    const std::string out = " -o " + m_dir.File("x.csv");
    for (const char* options : {"--radius 5m", "--cell 0.1m", "--metres-per-pixel 0",
                                "--metres-per-pixel -1 --radius 5m", "--radius 5km"}) {
        const test::ToolResult r = test::RunTool("map " + m_path + " " + options + out);
        EXPECT_EQ(r.status, 2) << options << "\n" << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << options;
    }
}

TEST_F(MapTool, CompareWithItselfIsZeroAndThreeDbOverFewReadingsIsNoSignificantChange) {
    WriteSurvey(m_path);
    const std::string stronger = m_dir.File("Stronger.wsd");
    WriteSurvey(stronger, 48);

    const std::string out = m_dir.File("d.csv");
    const test::ToolResult same =
        test::RunTool("map " + m_path + " --compare " + m_path + " -o " + out);
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(Lines(same.out).back(), "median 0.0 dB; better by >=3 dB 0.0 %; worse by >=3 dB "
                                      "0.0 %; no significant change 100.0 %");
    for (const std::string& line : Lines(ReadText(out))) {
        const std::string value = line.substr(line.rfind(',') + 1);
        EXPECT_TRUE(value.empty() || value == "0" || value == "value") << line;
    }

    const test::ToolResult better =
        test::RunTool("map " + stronger + " --compare " + m_path + " -o " + out);
    ASSERT_EQ(better.status, 0) << better.err;
    // One to four readings a point: 3 dB is within the spread they can show (a single
    // reading shows none), so the values differ by 3 and no node counts as better.
    EXPECT_EQ(Lines(better.out).back(), "median 3.0 dB; better by >=3 dB 0.0 %; worse by >=3 dB "
                                        "0.0 %; no significant change 100.0 %");
    const std::vector<std::string> lines = Lines(ReadText(out));
    for (const auto& [x, y] : {std::pair(8, 4), std::pair(20, 12), std::pair(40, 40)})
        EXPECT_EQ(ValueAt(lines, x, y), "3") << x << "," << y;

    const test::ToolResult png =
        test::RunTool("map " + stronger + " --compare " + m_path + " -o " + m_dir.File("d.png"));
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_FALSE(QImage(QString::fromStdString(m_dir.File("d.png"))).isNull());
}

// The golden picture of the map alone. To regenerate it on purpose (after a deliberate
// change of the colours or the interpolation), run this test with WABRIN_UPDATE_GOLDEN=1
// and look at tests/data/coverage/map.png before committing it.
TEST_F(MapTool, PngOfTheMapAloneMatchesTheGoldenPicture) {
    WriteSurvey(m_path);
    const std::string out = m_dir.File("map.png");
    const test::ToolResult r = test::RunTool("map " + m_path + " --radius 24 -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string golden = WABRIN_TEST_DATA "/coverage/map.png";
    if (std::getenv("WABRIN_UPDATE_GOLDEN"))
        test::WriteBytes(golden, test::ReadBytes(out));

    const QImage image = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_ARGB32);
    const QImage expected =
        QImage(QString::fromStdString(golden)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << golden;
    ASSERT_EQ(image.size(), QSize(44, 44)) << "11 x 11 nodes of cell 4";
    EXPECT_EQ(image, expected);
    EXPECT_EQ(qAlpha(image.pixel(8, 4)), 153) << "opacity 0.6";
    EXPECT_EQ(image.pixel(43, 0), 0u) << "far from every point";
}

TEST_F(MapTool, PngWithAProjectionIsThePlanWithTheMapOverIt) {
    WriteSurvey(m_path);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const std::string png = m_dir.File("plan.png");
    const std::string plan = m_dir.File("plan.qpf");
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    ASSERT_EQ(test::RunTool("projection make " + png + " " + plan).status, 0);

    const std::string out = m_dir.File("over.png");
    const test::ToolResult r = test::RunTool("map " + m_path + " --projection " + plan +
                                             " --radius 30 --opacity 1 -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage image(QString::fromStdString(out));
    EXPECT_EQ(image.size(), QSize(400, 300));
    // A node clear of the points' dots has the colour of its value in the CSV.
    const std::string value =
        ValueAt(Csv("--projection " + plan + " --radius 30 --opacity 1"), 16, 4);
    ASSERT_NE(value, "");
    EXPECT_EQ(image.pixel(16, 4),
              CColourScale(CColourScale::Kind::Continuous, -95, -30, 1).Colour(std::stod(value)))
        << value << " dBm on the continuous scale of -95..-30";
    EXPECT_EQ(image.pixel(8, 4),
              CColourScale(CColourScale::Kind::Continuous, -95, -30, 1).OpaqueColour(-60.0))
        << "the point's dot: the map's colour of its peak, -60 dBm";
    EXPECT_EQ(image.pixel(8, 0), 0xff000000u) << "ringed in black";
    EXPECT_EQ(image.pixel(390, 10), 0xffffffffu) << "the plan where there is no value";
}

} // namespace
} // namespace wabrin
