// Map samples read from survey data files: live points only, at the stored strides.
#include "coverage/SurveyPoints.h"
#include "coverage/Grid.h"
#include "survey/SurveyFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace wabrin {
namespace {

using test::AddPoint;
using test::AddPointWithPowers;
using test::AddScan;

class SurveyPoints : public test::CSurveyFileTest {
protected:
    std::vector<PointSample> Read(const std::string& path, Metric metric = Metric::Peak,
                                  ChannelSelection selection = ChannelSelection::All()) {
        std::vector<PointSample> samples;
        EXPECT_TRUE(ReadPointSamples(path, metric, selection, kDefaultThresholdDbm, samples));
        return samples;
    }
};

TEST_F(SurveyPoints, DeletedPointsTakeNoPartAndPointsWithoutReadingsAreDeadSpots) {
    test::Bytes withDeleted = test::FileStart();
    test::Bytes without = test::FileStart();
    AddPointWithPowers(withDeleted, 10, 20, 2, 2, {-960, -970, -800, -1600});
    AddPointWithPowers(withDeleted, 30, 40, 1, 2, {-480, -490}, 1); // deleted
    AddPointWithPowers(withDeleted, 50, 60, 1, 1, {-2000});         // swept, no reading
    AddPointWithPowers(without, 10, 20, 2, 2, {-960, -970, -800, -1600});
    AddPointWithPowers(without, 50, 60, 1, 1, {-2000});
    test::WriteBytes(m_path, withDeleted);
    const std::string other = m_dir.File("Without.wsd");
    test::WriteBytes(other, without);

    const std::vector<PointSample> samples = Read(m_path);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].x, 10);
    EXPECT_EQ(samples[0].y, 20);
    EXPECT_EQ(samples[0].value, -50.0) << "-800/16 on the second channel";
    EXPECT_EQ(samples[1].x, 50);
    EXPECT_EQ(samples[1].value, -125.0) << "swept and received nothing: the floor";
    // Each keeps where its point record lies, past the deleted point's 45 + 2 x 37 bytes.
    EXPECT_EQ(samples[0].offset, 33u);
    EXPECT_EQ(samples[1].offset, 33u + 45 + 4 * 37 + 45 + 2 * 37);

    const std::vector<PointSample> channel1 =
        Read(m_path, Metric::Median, ChannelSelection::Channel(48240));
    EXPECT_EQ(channel1[0].value, -60.625) << "nearest rank 1 of -60.625 and -60";
    const std::vector<PointSample> channel2 =
        Read(m_path, Metric::Peak, ChannelSelection::Channel(48340));
    EXPECT_EQ(channel2[1].value, std::nullopt) << "the point at (50,60) never swept it";

    auto grid = [](const std::vector<PointSample>& points) {
        std::vector<GridSample> s;
        for (const PointSample& p : points)
            if (p.value)
                s.push_back({p.x, p.y, *p.value});
        CCoverageGrid g({20, 20, 4}, 30);
        g.SetSamples(s);
        return g.Values();
    };
    const std::vector<double> a = grid(samples), b = grid(Read(other));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_TRUE(a[k] == b[k] || (a[k] != a[k] && b[k] != b[k])) << k;
}

// Channel 6 reads -50 dBm at (0,0) and -60 dBm at (0,100); the points at (100,0) and
// (100,100) swept it and received nothing. The map there is the floor, not -50.1 dBm
// interpolated from the neighbours.
TEST_F(SurveyPoints, AMeasuredDeadSpotStaysDeadOnTheMap) {
    test::Bytes bytes = test::FileStart();
    AddPoint(bytes, 0, 0, 1, 2);
    AddScan(bytes, 48740, -800);
    AddScan(bytes, 48740, -2000);
    AddPoint(bytes, 0, 100, 1, 2);
    AddScan(bytes, 48740, -960);
    AddScan(bytes, 48740, -2000);
    AddPoint(bytes, 100, 0, 1, 2);
    AddScan(bytes, 48740, -2000);
    AddScan(bytes, 48740, -2000);
    AddPoint(bytes, 100, 100, 2, 1); // channel 6 swept, its record filler; channel 1 heard
    AddScan(bytes, 48740, -2000);
    AddScan(bytes, 48240, -640);
    AddPoint(bytes, 50, 50, 1, 1); // channel 6 not swept here: no part in its map
    AddScan(bytes, 48240, -480);
    test::WriteBytes(m_path, bytes);

    const std::vector<PointSample> samples =
        Read(m_path, Metric::Peak, ChannelSelection::Channel(48740));
    ASSERT_EQ(samples.size(), 5u);
    const std::optional<double> expected[] = {-50, -60, -125, -125, std::nullopt};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(samples[i].value, expected[i]) << i;
    EXPECT_EQ(Read(m_path, Metric::Occupancy, ChannelSelection::Channel(48740))[2].value, 0.0);

    std::vector<GridSample> nodes;
    for (const PointSample& p : samples)
        if (p.value)
            nodes.push_back({p.x, p.y, *p.value});
    CCoverageGrid grid({2, 2, 100}, 150);
    grid.SetSamples(nodes);
    const std::vector<double>& values = grid.Values(); // nodes (0,0) (100,0) (0,100) (100,100)
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[1], -125.0);
    EXPECT_EQ(values[3], -125.0);
}

// Three sweeps at (100,100), one reading each on channel 6: -43.75, -67.1875 and
// -77.8125 dBm. Averaging the sweeps' values gives -62.92 dBm for peak and mean alike;
// the position's peak is the strongest of its readings and its mean that of all of them.
TEST_F(SurveyPoints, SweepsAtOnePositionPoolTheirReadings) {
    test::Bytes bytes = test::FileStart();
    AddPointWithPowers(bytes, 100, 100, 1, 1, {-700});
    AddPointWithPowers(bytes, 20, 30, 1, 1, {-1600});
    AddPointWithPowers(bytes, 100, 100, 1, 1, {-1075});
    AddPointWithPowers(bytes, 100, 100, 1, 1, {-100}, 1); // deleted: takes no part
    AddPointWithPowers(bytes, 100, 100, 1, 1, {-1245});
    test::WriteBytes(m_path, bytes);

    const std::vector<PointSample> peaks = Read(m_path, Metric::Peak);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].x, 100);
    EXPECT_EQ(peaks[0].points, 3u);
    EXPECT_EQ(peaks[0].offset, 33u) << "the first point's record";
    EXPECT_EQ(peaks[0].value, -43.75);
    EXPECT_EQ(peaks[1].value, -100.0);
    EXPECT_EQ(peaks[1].points, 1u);
    const double milliwatts =
        (std::pow(10, -4.375) + std::pow(10, -6.71875) + std::pow(10, -7.78125)) / 3;
    const std::vector<PointSample> means = Read(m_path, Metric::Mean);
    EXPECT_NEAR(*means[0].value, 10 * std::log10(milliwatts), 1e-9);
    EXPECT_NEAR(*means[0].value, -48.5, 0.005);
    EXPECT_EQ(Read(m_path, Metric::Median)[0].value, -67.1875);
    // The error is that of the pooled readings too: the top two over the third, 34.0625
    // and 10.625 dB (mean 22.34375), times pi / sqrt(6); one reading shows no spread.
    EXPECT_NEAR(peaks[0].standardError, std::numbers::pi / std::sqrt(6.0) * 22.34375, 1e-9);
    EXPECT_TRUE(std::isinf(peaks[1].standardError));
}

TEST_F(SurveyPoints, PassReadsLargerStoredRecordsAndCutShortPoints) {
    test::Bytes bytes = test::FileStart(50, 40);
    AddPoint(bytes, 1, 2, 1, 2, 0, 50);
    AddScan(bytes, 48240, -960, 40);
    AddScan(bytes, 48240, -640, 40);
    AddPoint(bytes, 3, 4, 1, 3, 0, 50);
    AddScan(bytes, 48740, -320, 40); // two of three records are missing
    test::WriteBytes(m_path, bytes);

    CSurveyFile file(m_path);
    SurveyLayout layout;
    ASSERT_TRUE(file.OpenForReading(layout));
    std::vector<SurveyPoint> points;
    std::vector<double> peaks;
    ASSERT_TRUE(ForEachSurveyPoint(file, layout, [&](const SurveyPoint& p) {
        points.push_back(p);
        peaks.push_back(*ComputeMetrics(p.scans, ChannelSelection::All()).Value(Metric::Peak));
    }));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].index, 0u);
    EXPECT_EQ(points[0].scans.count, 2u);
    EXPECT_TRUE(points[0].bComplete);
    EXPECT_EQ(points[1].index, 1u);
    EXPECT_EQ(points[1].scans.count, 1u);
    EXPECT_FALSE(points[1].bComplete);
    EXPECT_EQ(peaks, (std::vector<double>{-40, -20}));
}

// What a pass sees of a point, its scan records' bytes included.
std::string Seen(const SurveyPoint& p) {
    return std::to_string(p.index) + "@" + std::to_string(p.offset) + " x" +
           std::to_string(p.record.x) + (p.bComplete ? " whole " : " cut ") +
           std::string(p.scans.data, p.scans.data + p.scans.count * p.scans.stride);
}

// Runs on several threads see every point as the one-thread pass sees it, and what each
// thread gathered comes out in file order: on surveys whose points straddle the runs,
// some longer than a run, with every way a file can end.
TEST_F(SurveyPoints, PassInRunsOnThreadsSeesWhatThePlainPassSeesInFileOrder) {
    const std::size_t kRunBytes = 600;
    test::Bytes whole = test::FileStart(50, 40);
    for (int i = 0; i < 60; ++i) {
        const int records = i % 7 == 3 ? 31 : i % 5; // 31 x 40 bytes: longer than a run
        AddPoint(whole, i, 2 * i, 1, records, i % 9 == 4, 50);
        for (int j = 0; j < records; ++j)
            AddScan(whole, 48240 + 100 * static_cast<std::uint32_t>(j % 3),
                    static_cast<std::int16_t>(-900 - 7 * i - j), 40);
    }
    test::Bytes withPartialRecord = whole, cutShort = whole, cutToItsRecord = whole;
    withPartialRecord.resize(whole.size() + 20, 1); // less than a point record
    AddPoint(cutShort, 7, 7, 1, 4, 0, 50);
    AddScan(cutShort, 48240, -700, 40);
    cutShort.resize(cutShort.size() + 25, 2); // one record and a piece of the next
    AddPoint(cutToItsRecord, 8, 8, 2, 3, 0, 50);

    for (const test::Bytes* bytes : {&whole, &withPartialRecord, &cutShort, &cutToItsRecord}) {
        test::WriteBytes(m_path, *bytes);
        CSurveyFile file(m_path);
        SurveyLayout layout;
        ASSERT_TRUE(file.OpenForReading(layout));
        std::vector<std::string> expected;
        ASSERT_TRUE(ForEachSurveyPoint(file, layout,
                                       [&](const SurveyPoint& p) { expected.push_back(Seen(p)); }));
        ASSERT_GE(expected.size(), 60u);
        for (const int threads : {1, 2, 3}) {
            std::vector<std::vector<std::string>> gathered(static_cast<std::size_t>(threads));
            std::vector<std::string> output;
            ASSERT_TRUE(ForEachSurveyPointInRuns(
                file, layout, threads, kRunBytes,
                [&](int t, const SurveyPoint& p) {
                    gathered[static_cast<std::size_t>(t)].push_back(Seen(p));
                },
                [&](int t) {
                    std::vector<std::string>& g = gathered[static_cast<std::size_t>(t)];
                    output.insert(output.end(), g.begin(), g.end());
                    g.clear();
                }));
            EXPECT_TRUE(output == expected) << threads << " threads, " << bytes->size() << " bytes";
        }
    }
}

TEST_F(SurveyPoints, MissingFileFailsWithTheSystemsReason) {
    std::vector<PointSample> samples;
    EXPECT_EQ(
        test::TextOf(ReadPointSamples(m_dir.File("none.wsd"), Metric::Peak, ChannelSelection::All(),
                                      kDefaultThresholdDbm, samples)),
        "Cannot open '" + m_dir.File("none.wsd") + "': No such file or directory.");
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

} // namespace
} // namespace wabrin
