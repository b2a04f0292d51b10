// Reading one stored point back from the file by its offset.
#include "survey/StoredPoint.h"

#include "survey/SiteData.h"
#include "survey/SurveyFixtures.h"

#include <gtest/gtest.h>

namespace wabrin {
namespace {

using test::AddPoint;
using test::AddPointWithPowers;
using test::AddScan;
using test::Bytes;
using test::FileStart;
using test::WriteBytes;

// Each test has scripted prompts and its own data file path, so m_prompts shows whether a read
// prompted anything.
class StoredPointRead : public test::CSurveyFileTest {};

TEST_F(StoredPointRead, GivesThePointRecordAndItsScanRecordsInFileOrder) {
    Bytes b = FileStart();
    AddPointWithPowers(b, 10, 20, 1, 2, {-100, -200});
    // The second point starts where the first ends: 33 + 45 + 2 × 37 = 152.
    const std::uint64_t second = b.size();
    // Two channels × two records, marked deleted: a deleted point is still read in full.
    AddPointWithPowers(b, 120, 45, 2, 2, {-16, -32, -48, -64}, 1);
    WriteBytes(m_path, b);

    StoredPoint point;
    ASSERT_TRUE(ReadStoredPoint(m_path, second, point));

    EXPECT_EQ(point.offset, second);
    EXPECT_EQ(point.record.x, 120);
    EXPECT_EQ(point.record.y, 45);
    EXPECT_EQ(point.record.deleted, 1);
    // The fixture writes the year byte as 2026 + 68 cut to 8 bits, which is 46, and FullYear gives
    // it back as 2026.
    EXPECT_EQ(point.record.time.FullYear(), 2026);
    ASSERT_EQ(point.ScanCount(), 4u);
    const std::int16_t powers[] = {-16, -32, -48, -64};
    // The fixture raises the frequency by 100 after every records scans, here after every 2.
    const std::uint32_t frequencies[] = {48240, 48240, 48340, 48340};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(point.Scan(i).TotalPower(), powers[i]);
        EXPECT_EQ(point.Scan(i).frequency, frequencies[i]);
    }
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(StoredPointRead, ReadsWhatIsThereOfAPointTheFileCutsShort) {
    Bytes b = FileStart();
    AddPoint(b, 5, 6, 2, 3);
    AddScan(b, 48240, -80);
    AddScan(b, 48240, -96);
    b.resize(b.size() + 10, 0); // part of a third record
    WriteBytes(m_path, b);

    StoredPoint point;
    // 33 is where the first point record starts: a 25-byte header plus the two 4-byte record
    // sizes.
    ASSERT_TRUE(ReadStoredPoint(m_path, 33, point));
    // The record still announces 2 × 3 = 6 scans, while ScanCount counts only the whole records
    // present; the 10 bytes of a third are dropped and the read still succeeds.
    EXPECT_EQ(point.record.ScanRecordCount(), 6u);
    EXPECT_EQ(point.ScanCount(), 2u);
}

TEST_F(StoredPointRead, RefusesAnOffsetThatHoldsNoWholePointRecord) {
    Bytes b = FileStart();
    AddPointWithPowers(b, 1, 2, 1, 1, {-10});
    WriteBytes(m_path, b);

    // Offset 10 lies in the header; the file is 33 + 45 + 37 = 115 bytes, so offset 95 leaves only
    // 20 bytes, short of a 45-byte point record.
    for (const std::uint64_t offset : {std::uint64_t{10}, std::uint64_t{b.size() - 20}}) {
        StoredPoint point;
        EXPECT_EQ(test::TextOf(ReadStoredPoint(m_path, offset, point)),
                  "This is not a valid data file.");
    }
}

TEST_F(StoredPointRead, AMissingFileGivesTheSystemsReason) {
    StoredPoint point;
    // The text carries the system's reason for the failed open, and nothing is prompted.
    EXPECT_EQ(test::TextOf(ReadStoredPoint(m_dir.File("gone.wsd"), 33, point)),
              "Cannot open '" + m_dir.File("gone.wsd") + "': No such file or directory.");
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

// What a store hands over is what a reader finds there afterwards, so that nobody needs to
// read back the point just written; a file with larger records included.
TEST_F(StoredPointRead, AStoreHandsOverThePointAsTheFileHoldsIt) {
    // A file announcing 41-byte scan records checks that the store and the read both use the
    // file's record size and not 37.
    for (const std::uint32_t scanSize : {37u, 41u}) {
        SCOPED_TRACE(scanSize);
        Bytes b = FileStart(45, scanSize);
        WriteBytes(m_path, b);
        // A fixed clock gives the stored and the read record the same date.
        CSiteData data(m_path, true, [] { return std::int64_t{1'780'000'000}; });
        ASSERT_FALSE(data.m_bOpenFailed);
        data.m_nPointX = 321;
        data.m_nPointY = 54;
        StoredPoint stored;
        ASSERT_TRUE(data.StoreSweep(test::MakeSweep(2, 3), &stored));
        StoredPoint read;
        ASSERT_TRUE(ReadStoredPoint(m_path, data.GetPointAt(0).offset, read));
        EXPECT_EQ(stored.offset, read.offset);
        EXPECT_EQ(stored.record.x, 321);
        EXPECT_EQ(stored.record.y, read.record.y);
        EXPECT_EQ(stored.record.time.FullYear(), read.record.time.FullYear());
        EXPECT_EQ(stored.record.ScanRecordCount(), read.record.ScanRecordCount());
        EXPECT_EQ(stored.scanRecordSize, read.scanRecordSize);
        EXPECT_EQ(stored.scanBytes, read.scanBytes);
    }
}

} // namespace
} // namespace wabrin
