// wabrin-tool survey stats and survey channels on a small hand-made survey whose every
// value can be worked out by hand.
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace wabrin {
namespace {

using test::AddPoint;
using test::AddScan;
using test::Bytes;

// Frequencies are counts of 50 kHz: 48240 / 20 = 2412 MHz is channel 1, 48740 gives 2437 MHz
// (channel 6) and 103600 gives 5180 MHz (channel 36), as the expected rows show.
constexpr std::uint32_t kChannel1 = 48240, kChannel6 = 48740, kChannel36 = 103600;

// Appends one scan record whose total power is dbm * 16 sixteenths, so -50 becomes -800. When
// range is 0 to 4, the record's range power slot is then overwritten: its 16-bit value goes low
// byte first at bytes 17 + 4 * range and 18 + 4 * range from the record's start.
void AddReading(Bytes& b, std::uint32_t frequency, int dbm, int range = -1,
                int rangeSixteenths = 0) {
    const std::size_t start = b.size();
    AddScan(b, frequency, static_cast<std::int16_t>(dbm * 16));
    if (range >= 0) {
        const auto value = static_cast<std::uint16_t>(rangeSixteenths);
        b[start + 4 + 13 + 4 * range] = static_cast<std::uint8_t>(value);
        b[start + 4 + 14 + 4 * range] = static_cast<std::uint8_t>(value >> 8);
    }
}

using test::Lines;

class SurveyStatsTool : public test::CSurveyFileTest {
protected:
    void SetUp() override {
        // The survey is built so every statistic can be checked by hand. Mean is the average in
        // milliwatts: for channel 1, (1e-5 + 1e-6 + 1e-7 + 1e-9) / 4 is about 2.775e-6 mW, which
        // is -55.567 dBm. Occupancy counts readings at or above -85 dBm: three of four, so 75.
        Bytes b = test::FileStart();
        // Point 0: channel 1 at -50, -60, -70, -90 dBm with range powers 1 and 3 on two
        // records; channel 6 with one floor record (no reading) and -80, -80, -40.
        AddPoint(b, 10, 20, 2, 4);
        // -728 / 16 = -45.5 dBm lands in range1Dbm. On the -70 reading, range index 2 with -30 *
        // 16 gives -30 in range3Dbm.
        AddReading(b, kChannel1, -50, 0, -728); // range 1: -45.5 dBm
        AddReading(b, kChannel1, -60);
        AddReading(b, kChannel1, -70, 2, -30 * 16);
        AddReading(b, kChannel1, -90);
        // -2000 sixteenths is the floor value. It is not counted as a reading, so channel 6
        // reports 3 readings, not 4.
        AddScan(b, kChannel6, -2000);
        AddReading(b, kChannel6, -80);
        AddReading(b, kChannel6, -80);
        AddReading(b, kChannel6, -40);
        // Point 1, deleted: channel 36 at -70 and -72.
        AddPoint(b, 30, 40, 1, 2, /*deleted=*/1);
        AddReading(b, kChannel36, -70);
        AddReading(b, kChannel36, -72);
        // Point 2: channel 1 at -60 and -62, then a slot of filler records.
        AddPoint(b, 50, 60, 2, 2);
        AddReading(b, kChannel1, -60);
        AddReading(b, kChannel1, -62);
        // Records with frequency 0 fill the second channel slot of point 2 and produce no row.
        AddScan(b, 0, -2000);
        AddScan(b, 0, -2000);
        test::WriteBytes(m_path, b);
    }

    test::ToolResult Run(const std::string& args) { return test::RunTool("survey " + args); }
};

constexpr const char* kHeader =
    "point,x,y,deleted,channel,frequencyMHz,readings,peakDbm,meanDbm,medianDbm,p90Dbm,p10Dbm,"
    "occupancyPercent,range1Dbm,range2Dbm,range3Dbm,range4Dbm,range5Dbm";

TEST_F(SurveyStatsTool, CsvHasOneRowPerPointAndSweptChannelWithDeletedPointsAndNoFillerRows) {
    const test::ToolResult r = Run("stats " + m_path);
    ASSERT_EQ(r.status, 0) << r.err;
    // Medians take the lower of the two middle readings when the count is even: -50, -60, -70, -90
    // give -70. p90 equals the peak and p10 the lowest reading in these small sets. The deleted
    // point still gets its row, marked 1.
    const std::vector<std::string> expected = {
        kHeader,
        "0,10,20,0,1,2412,4,-50,-55.567,-70,-50,-90,75,-45.5,,-30,,",
        "0,10,20,0,6,2437,3,-40,-44.77,-80,-40,-80,100,,,,,",
        "1,30,40,1,36,5180,2,-70,-70.886,-72,-70,-72,100,,,,,",
        "2,50,60,0,1,2412,2,-60,-60.886,-62,-60,-62,100,,,,,",
    };
    EXPECT_EQ(Lines(r.out), expected);
}

TEST_F(SurveyStatsTool, SelectionAndThresholdPickRowsAndMoveOccupancy) {
    struct Case {
        const char* args;
        std::vector<std::string> rows; // the first fields of each data row
    };
    // Each case lists the start of every data row expected. Channel 11 was never measured, so only
    // the header line is printed.
    const Case cases[] = {
        {" --channel 6", {"0,10,20,0,6,"}},
        {" --band 5", {"1,30,40,1,36,"}},
        {" --band 2.4", {"0,10,20,0,1,", "0,10,20,0,6,", "2,50,60,0,1,"}},
        {" --channel 11", {}},
    };
    for (const Case& c : cases) {
        const test::ToolResult r = Run("stats " + m_path + c.args);
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), c.rows.size() + 1) << c.args;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(lines[i + 1].rfind(c.rows[i], 0), 0u) << c.args << ": " << lines[i + 1];
    }
    // -50 and -60 of the four readings of channel 1 are at or above -65 dBm.
    const test::ToolResult r = Run("stats " + m_path + " --channel 1 --threshold -65");
    ASSERT_EQ(r.status, 0);
    // With threshold -65, only -50 and -60 count as busy: 2 of 4 is 50 %. The other fields are
    // unchanged.
    EXPECT_EQ(Lines(r.out).at(1), "0,10,20,0,1,2412,4,-50,-55.567,-70,-50,-90,50,-45.5,,-30,,");
}

TEST_F(SurveyStatsTool, JsonIsAnArrayOfObjectsWithTheCsvKeysAndNullForNoValue) {
    const std::string out = m_dir.File("stats.json");
    const test::ToolResult r = Run("stats " + m_path + " --format json -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    // With -o, the rows go to the file and nothing is printed to standard output.
    EXPECT_TRUE(r.out.empty());
    const nlohmann::json rows = nlohmann::json::parse(test::ReadBytes(out));
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), 4u);
    const nlohmann::json& first = rows[0];
    // 18 keys, one for each CSV column.
    EXPECT_EQ(first.size(), 18u);
    EXPECT_EQ(first["point"], 0);
    EXPECT_EQ(first["channel"], 1);
    EXPECT_EQ(first["peakDbm"], -50);
    EXPECT_DOUBLE_EQ(first["meanDbm"].get<double>(), -55.567);
    EXPECT_EQ(first["occupancyPercent"], 75);
    EXPECT_EQ(first["range1Dbm"], -45.5);
    EXPECT_TRUE(first["range2Dbm"].is_null());
    EXPECT_EQ(rows[2]["deleted"], 1);
    EXPECT_EQ(rows[2]["frequencyMHz"], 5180);
    EXPECT_EQ(first["p10Dbm"], -90);
    for (const char* key : {"x", "y", "readings", "medianDbm", "p90Dbm", "range5Dbm"})
        EXPECT_TRUE(first.contains(key)) << key;
}

// Channels 1 and 6 measured: the advice keeps to them (it used to say 1, 5, 9, 13, three
// channels never measured) and names the country.
TEST_F(SurveyStatsTool, ChannelsSummariseTheLivePointsAndAdviseMeasuredChannels) {
    // Only live points count. Channel 1 is seen at points 0 and 2, with peaks -50 and -60, so the
    // median peak is -60 (the lower middle) and mean occupancy is (75 + 100) / 2 = 87.5. Channel
    // 36, on the deleted point, does not appear.
    const test::ToolResult r = Run("channels " + m_path + " --format json --country us");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json expected = nlohmann::json::parse(R"({"threshold": -85, "country": "US",
        "channels": [
        {"channel": 1, "frequencyMHz": 2412, "points": 2, "medianPeakDbm": -60,
         "meanOccupancyPercent": 87.5},
        {"channel": 6, "frequencyMHz": 2437, "points": 1, "medianPeakDbm": -40,
         "meanOccupancyPercent": 100}],
        "advice": {"plan24": [1, 6], "ranked5": [], "ranked40": [], "ranked80": [],
                   "notMeasured": [2, 3, 4, 5, 7, 8, 9, 10, 11, 36, 40, 44, 48, 52, 56, 60,
                                   64, 149, 153, 157, 161],
                   "dfs": []}})");
    EXPECT_EQ(nlohmann::json::parse(r.out), expected);

    const test::ToolResult text = Run("channels " + m_path + " --country US");
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    const std::vector<std::string> advice = {
        "Country: US (2.4 GHz 1-11; 5 GHz 36-64, 149-161)",
        "2.4 GHz plan 1, 6, 11, best first: 1, 6",
        "  1: busy 87.5 % of the time at -85 dBm, median peak -60 dBm",
        "  6: busy 100 % of the time at -85 dBm, median peak -40 dBm",
        "5 GHz channels: none measured",
        "Not measured (allowed in US, never recommended): 2, 3, 4, 5, 7, 8, 9, 10, 11, 36, 40, "
        "44, 48, 52, 56, 60, 64, 149, 153, 157, 161"};
    // The text output is the threshold line, a table header, the two channel rows, then the advice
    // lines.
    ASSERT_EQ(lines.size(), 4 + advice.size());
    EXPECT_EQ(lines[0], "Threshold: -85 dBm");
    EXPECT_EQ(lines[2], "      1         2412      2           -60                 87.5");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), advice);
}

// Without --country the system locale's country is used and named.
TEST_F(SurveyStatsTool, ChannelsTakeTheCountryFromTheLocaleWhenNotGiven) {
    // In the second case, LC_ALL and LC_MESSAGES are emptied so that LANG decides the country. A
    // German locale maps to EU, and the C locale gives US.
    struct Case {
        const char* environment;
        const char* country;
    } cases[] = {{"LC_ALL=ja_JP.UTF-8 ", "JP"},
                 {"LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 ", "EU"},
                 {"LC_ALL=C ", "US"}};
    for (const Case& c : cases) {
        const test::ToolResult r =
            test::RunTool("survey channels " + m_path + " --format json", c.environment);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["country"], c.country) << c.environment;
    }
}

TEST_F(SurveyStatsTool, ChannelsOf5GHzAreRankedWhenLivePointsMeasureThem) {
    Bytes b = test::FileStart();
    AddPoint(b, 1, 1, 2, 2);
    AddReading(b, 104000, -50); // channel 40: busy
    AddReading(b, 104000, -50);
    AddReading(b, kChannel36, -95); // channel 36: quiet
    AddReading(b, kChannel36, -95);
    test::WriteBytes(m_path, b);
    const test::ToolResult r = Run("channels " + m_path + " --format json --country EU");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json advice = nlohmann::json::parse(r.out)["advice"];
    EXPECT_EQ(advice["plan24"], nlohmann::json::parse("[]"));
    EXPECT_EQ(advice["ranked5"], nlohmann::json::parse("[36, 40]"));
    EXPECT_EQ(advice["ranked40"], nlohmann::json::parse("[[36, 40]]"));
}

// A survey larger than the tool's read blocks: many points of several channels with
// readings over the whole power range (positive powers, floor records, range powers),
// filler slots, a deleted point and a last point the file cuts short. Written with the
// stored record sizes given; the values come from a fixed generator.
Bytes GeneratedSurvey(std::uint32_t pointSize, std::uint32_t scanSize) {
    // 49680 gives 2484 MHz (channel 14) and 116100 gives 5805 MHz (channel 161).
    constexpr std::uint32_t kFrequencies[] = {kChannel1, kChannel6, 49680, kChannel36, 116100};
    // A fixed seed gives the same survey on every run, and std::mt19937's sequence is fixed by the
    // standard, so the golden files stay valid.
    std::mt19937 random(14);
    Bytes b = test::FileStart(pointSize, scanSize);
    constexpr int kPoints = 40;
    for (int point = 0; point < kPoints; ++point) {
        // 1 to 5 channels per point. Point 3 has a single record; the others have 250 to 929.
        const int channels = 1 + point % 5;
        const int records = point == 3 ? 1 : 250 + 97 * (point % 8);
        // Points with point % 4 == 1 declare one more channel than they write; the filler slot
        // further down supplies it. Point 5 is stored as deleted.
        AddPoint(b, point * 37 % 500, point * 11, channels + (point % 4 == 1), records, point == 5,
                 pointSize);
        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < records; ++j) {
                const std::size_t start = b.size();
                const std::uint32_t r = random();
                // Mostly -100..-20 dBm, some floor records and powers above 0 dBm.
                std::int16_t power = static_cast<std::int16_t>(-1600 + static_cast<int>(r % 1300));
                // About 1 record in 53 gets a floor value of -2000 to -2002. About 1 in 997 gets r
                // >> 17, which is 0 to 32767 sixteenths, a positive power.
                if (r % 53 == 0)
                    power = static_cast<std::int16_t>(-2000 - static_cast<int>(r >> 20) % 3);
                else if (r % 997 == 0)
                    power = static_cast<std::int16_t>(r >> 17);
                AddScan(b, kFrequencies[(point + c) % 5], power, scanSize);
                // About 1 record in 7 gets a range power. r >> 21 is 0 to 2047, so the stored
                // value is 0 to -2047 sixteenths.
                if (r % 7 == 0) {
                    const int range = static_cast<int>(r >> 8) % 5;
                    const auto value = static_cast<std::uint16_t>(-static_cast<int>(r >> 21));
                    b[start + 4 + 13 + 4 * range] = static_cast<std::uint8_t>(value);
                    b[start + 4 + 14 + 4 * range] = static_cast<std::uint8_t>(value >> 8);
                }
            }
        if (point % 4 == 1) // a slot of filler records
            for (int j = 0; j < records; ++j)
                AddScan(b, 0, -2000, scanSize);
    }
    // The last point is point 39: 5 channels of 929 records and no filler slot. It loses 300 whole
    // records plus 5 bytes of the record before them.
    b.resize(b.size() - scanSize * 300 - 5); // the last point loses 300 records and a bit
    return b;
}

// The rows of the generated survey as the tool printed them before its read and metric
// passes were made faster; they must stay byte for byte. To regenerate them on purpose
// (after a deliberate change of the output), run this test with WABRIN_UPDATE_GOLDEN=1
// and look at tests/data/tools/stats.csv and stats.json before committing them.
TEST_F(SurveyStatsTool, OutputOfAGeneratedSurveyMatchesTheGoldenFilesAtEveryStride) {
    struct Case {
        std::string args;
        const char* golden;
    };
    const Case cases[] = {
        {"", "stats.csv"},
        {" --format json --threshold -70.5", "stats.json"},
    };
    const std::string wide = m_dir.File("wide.wsd");
    // The same values are stored with two pairs of stored record sizes. The wide file must print
    // exactly the same bytes, so the tool has to follow the sizes the file states.
    test::WriteBytes(m_path, GeneratedSurvey(45, 37));
    test::WriteBytes(wide, GeneratedSurvey(52, 41));
    // 2u << 20 is 2 MiB.
    ASSERT_GT(test::ReadBytes(m_path).size(), 2u << 20) << "more than a read block";
    for (const Case& c : cases) {
        const std::string golden = std::string(WABRIN_TEST_DATA "/tools/") + c.golden;
        const std::string out = m_dir.File(c.golden);
        const test::ToolResult r = Run("stats " + m_path + c.args + " -o " + out);
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        // With WABRIN_UPDATE_GOLDEN set, the golden file is first overwritten with this run's
        // output, so the comparison below then passes by construction.
        if (std::getenv("WABRIN_UPDATE_GOLDEN"))
            test::WriteBytes(golden, test::ReadBytes(out));
        const Bytes expected = test::ReadBytes(golden);
        // An empty golden would let an empty output pass; this check rules that out.
        ASSERT_FALSE(expected.empty()) << golden;
        EXPECT_TRUE(test::ReadBytes(out) == expected) << c.golden;
        const test::ToolResult w = Run("stats " + wide + c.args);
        ASSERT_EQ(w.status, 0) << c.args << w.err;
        EXPECT_TRUE(w.out == std::string(expected.begin(), expected.end())) << c.golden;
    }
}

TEST_F(SurveyStatsTool, UsageErrorsExit2AndBadFilesExit1) {
    struct Case {
        std::string args;
        int status;
    };
    // Exit 2 covers usage errors: no file given, --channel with --band, a channel outside the
    // table, an unknown band, a non-numeric threshold, a format the command lacks, -o or --country
    // where not accepted, and an unknown or missing country. A missing file gives exit 1.
    const Case cases[] = {
        {"stats", 2},
        {"stats " + m_path + " --channel 7 --band 5", 2},
        {"stats " + m_path + " --channel 15", 2},
        {"stats " + m_path + " --band 6", 2},
        {"stats " + m_path + " --threshold loud", 2},
        {"stats " + m_path + " --format text", 2},
        {"channels " + m_path + " --format csv", 2},
        {"channels " + m_path + " -o x", 2},
        {"channels " + m_path + " --country XX", 2},
        {"channels " + m_path + " --country", 2},
        {"stats " + m_path + " --country US", 2},
        {"stats " + m_dir.File("missing.wsd"), 1},
        {"channels " + m_dir.File("missing.wsd"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.args).status, c.status) << c.args;

    // 40 bytes of value 7 do not pass the file check, so the collector's message is expected.
    test::WriteBytes(m_path, Bytes(40, 7));
    const test::ToolResult r = Run("stats " + m_path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("This is not a valid data file."), std::string::npos);
}

} // namespace
} // namespace wabrin
