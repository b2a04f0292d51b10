// Creating, validating, loading, storing and deleting against real files on disk.
#include "survey/SiteData.h"

#include "platform/Prompts.h"
#include "survey/SurveyFixtures.h"

#include <gtest/gtest.h>

namespace wabrin {
namespace {

using test::AddPoint;
using test::AddPointWithPowers;
using test::AddScan;
using test::Bytes;
using test::FileStart;
using test::MakeSweep;
using test::ReadBytes;
using test::TextOf;
using test::WriteBytes;

// Every byte of this value differs, so the byte comparison below checks both where the creation
// time lands and its byte order.
constexpr std::int64_t kCreationTime = 0x0102030405060708;

class SiteDataFile : public test::CSurveyFileTest {};

TEST_F(SiteDataFile, NewFileIsExactlyTheHeaderAndTheRecordSizePair) {
    // Opening with false creates the file, and the injected clock fixes the creation time so the
    // header bytes are predictable.
    CSiteData data(m_path, false, [] { return kCreationTime; });

    const Bytes expected = {25, 0, 0,    0,    0x20, 0x44, 0x53, 0x57, 1,    0,    0,
                            0,  0, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 25,
                            0,  0, 0,    45,   0,    0,    0,    37,   0,    0,    0};
    EXPECT_EQ(ReadBytes(m_path), expected);
    EXPECT_FALSE(data.m_bOpenFailed);
    // A new file is 33 bytes: a 25-byte header followed by the two 4-byte record sizes.
    EXPECT_EQ(data.m_nFileLength, 33u);
    EXPECT_EQ(data.m_strFileName, "Data.wsd");
    EXPECT_EQ(data.GetPointCount(), 0);
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

// Creating over an old file truncates it back to the bare 33 bytes and drops its points.
TEST_F(SiteDataFile, CreatingOverAnExistingFileEmptiesIt) {
    Bytes old = FileStart();
    AddPointWithPowers(old, 1, 2, 1, 2, {-10, -20});
    WriteBytes(m_path, old);

    CSiteData data(m_path, false);

    EXPECT_EQ(ReadBytes(m_path).size(), 33u);
    EXPECT_EQ(data.GetPointCount(), 0);
}

TEST_F(SiteDataFile, StoredSweepAddsItsRecordsAndReloadsAsTheSamePoint) {
    CSiteData data(m_path, false);
    data.m_nPointX = 321;
    data.m_nPointY = 654;
    ASSERT_TRUE(data.StoreSweep(MakeSweep(5, 300, -123)));

    const Bytes file = ReadBytes(m_path);
    // One point of five slots of 300 scan records: 45 + 37 × 1500 = 55545 bytes after the 33-byte
    // start.
    ASSERT_EQ(file.size(), 33u + 55545u);
    EXPECT_EQ(data.m_nFileLength, file.size());
    // Point record: zeros, date and time, x, y, records per channel, channels, deleted.
    EXPECT_EQ(Bytes(file.begin() + 33, file.begin() + 33 + 31), Bytes(31, 0));
    // x = 321 is 0x0141, stored low byte first; y and the per-slot record count follow the same
    // way.
    EXPECT_EQ(Bytes(file.begin() + 70, file.begin() + 78),
              (Bytes{0x41, 0x01, 0x8E, 0x02, 0x2C, 0x01, 5, 0}));
    // Slot 2, record 7: frequency of slot 2, then the board record unchanged.
    const std::size_t scan = 33 + 45 + 37 * (2 * 300 + 7);
    // Scan records follow the 45-byte point record in slot order, so slot 2 record 7 is record
    // 607: 33 + 45 + 37 × 607 = 22537.
    EXPECT_EQ(Bytes(file.begin() + scan, file.begin() + scan + 7),
              (Bytes{0x38, 0xBD, 0, 0, 7, 0, 2}));
    // The power sits little-endian at bytes 35 and 36 of each 37-byte scan record.
    const auto power = static_cast<std::int16_t>(file[scan + 35] | file[scan + 36] << 8);
    EXPECT_EQ(power, -(2 * 16 + 7));

    ASSERT_EQ(data.GetPointCount(), 1);
    const _scandata stored = data.GetPointAt(0);
    EXPECT_EQ(stored.x, 321);
    EXPECT_EQ(stored.y, 654);
    EXPECT_EQ(stored.maxPower, -123); // the sweep's maximum, as the board reported it
    EXPECT_EQ(stored.offset, 33u);
    EXPECT_EQ(stored.deleted, 0);

    // Opening with true reads an existing file, and the maximum is then recomputed from the stored
    // scan records rather than taken from the sweep, hence 0 where the sweep said -123.
    CSiteData reopened(m_path, true);
    ASSERT_EQ(reopened.GetPointCount(), 1);
    EXPECT_EQ(reopened.GetPointAt(0).maxPower, 0); // record 0 of slot 0: -(0 * 16 + 0)
    EXPECT_EQ(reopened.GetPointAt(0).x, 321);
    EXPECT_EQ(reopened.m_nPointX, 321); // recording position: the last point
    EXPECT_EQ(reopened.m_nPointY, 654);
}

TEST_F(SiteDataFile, OnlyTheMagicAndCompletePartsMakeAValidFile) {
    struct Case {
        const char* name;
        std::size_t offset; // byte to change in a new file, or the length to cut it to
        bool bCut;
        bool bValid;
    };
    // XOR with 0x5A alters one byte. Changes to the length, byte 8, byte 12 or the time are
    // tolerated, while bytes 4 and 7 of the magic must not change. Cuts to 0, 24 or 32 bytes leave
    // the 33-byte start incomplete.
    const Case cases[] = {
        {"header length", 0, false, true},    {"value at 8", 8, false, true},
        {"byte 12", 12, false, true},         {"creation time", 15, false, true},
        {"magic byte 4", 4, false, false},    {"magic byte 7", 7, false, false},
        {"empty file", 0, true, false},       {"short header", 24, true, false},
        {"short size pair", 32, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = FileStart();
        if (c.bCut)
            file.resize(c.offset);
        else
            file[c.offset] ^= 0x5A;
        WriteBytes(m_path, file);
        m_prompts.m_messages.clear();

        CSiteData data(m_path, true);

        EXPECT_EQ(data.m_bOpenFailed, !c.bValid);
        // An invalid file is reported through m_openStatus only, and no prompt is raised.
        EXPECT_TRUE(m_prompts.m_messages.empty());
        if (c.bValid) {
            EXPECT_TRUE(data.m_openStatus);
        } else {
            EXPECT_EQ(TextOf(data.m_openStatus), "This is not a valid data file.");
            EXPECT_EQ(data.m_openStatus.error().code, kSurveyNotValid);
            // A failed open leaves no file name or length behind.
            EXPECT_EQ(data.m_strFileName, "");
            EXPECT_EQ(data.m_nFileLength, 0u);
            EXPECT_EQ(ReadBytes(m_path), file); // closed unchanged
        }
    }
}

TEST_F(SiteDataFile, MissingFileFailsWithTheSystemReasonAndTheName) {
    // For a missing file, the status carries the system's error text and the full path.
    CSiteData data(m_dir.File("Nothing.wsd"), true);

    const std::string text =
        "Cannot open '" + m_dir.File("Nothing.wsd") + "': No such file or directory.";
    EXPECT_TRUE(data.m_bOpenFailed);
    EXPECT_EQ(TextOf(data.m_openStatus), text);
    EXPECT_EQ(data.GetPointCount(), 0);
    EXPECT_EQ(data.m_strFileName, "");
    EXPECT_EQ(data.m_nFileLength, 0u);
    // Later operations fail at the open with the same message, and store nothing.
    EXPECT_EQ(TextOf(data.StoreSweep(MakeSweep(1, 1))), text);
    EXPECT_EQ(data.GetPointCount(), 0);
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(SiteDataFile, LoadingKeepsDeletedEmptyAndCutShortPoints) {
    Bytes file = FileStart();
    // Offsets step by 45 plus 37 per scan: 33 + 45 + 4 × 37 = 226, then 226 + 45 + 3 × 37 = 382,
    // and points without scans take only 45 bytes each.
    AddPointWithPowers(file, 10, 20, 2, 2, {-50, 7, -3, -900}); // at 33
    AddPointWithPowers(file, 11, 21, 1, 3, {-40, -41, -42}, 1); // deleted, at 226
    AddPoint(file, 12, 22, 0, 300);                             // no channels, at 382
    AddPoint(file, 13, 23, 4, 0);                               // no records, at 427
    // Six scans are announced but three are written, then 20 bytes of a fourth. The point is still
    // loaded, with its maximum taken from the three whole scans: -600.
    AddPointWithPowers(file, 14, 24, 2, 3, {-700, -600, -650}); // cut short, at 472
    file.resize(file.size() + 20, 0xEE);                        // part of a fourth record
    WriteBytes(m_path, file);

    CSiteData data(m_path, true);

    struct Expected {
        int x, y;
        std::int16_t maxPower;
        std::uint32_t offset;
        int deleted;
    };
    // Points with no scans read as -2000, and a deleted point is still loaded with its maximum,
    // -40 of -40, -41 and -42.
    const Expected expected[] = {{10, 20, 7, 33, 0},
                                 {11, 21, -40, 226, 1},
                                 {12, 22, -2000, 382, 0},
                                 {13, 23, -2000, 427, 0},
                                 {14, 24, -600, 472, 0}};
    ASSERT_EQ(data.GetPointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const _scandata p = data.GetPointAt(i);
        EXPECT_EQ(p.x, expected[i].x);
        EXPECT_EQ(p.y, expected[i].y);
        EXPECT_EQ(p.maxPower, expected[i].maxPower);
        EXPECT_EQ(p.offset, expected[i].offset);
        EXPECT_EQ(p.deleted, expected[i].deleted);
    }
    EXPECT_EQ(data.m_nFileLength, file.size());
    EXPECT_EQ(data.m_nPointX, 14);
    EXPECT_EQ(data.m_nPointY, 24);
    EXPECT_EQ(ReadBytes(m_path), file); // loading never writes
}

TEST_F(SiteDataFile, DeletingRewritesOnlyTheDeletedByteAndKeepsTheLength) {
    Bytes file = FileStart();
    AddPointWithPowers(file, 100, 100, 1, 2, {-10, -20});
    AddPointWithPowers(file, 300, 300, 1, 1, {-30});
    WriteBytes(m_path, file);
    CSiteData data(m_path, true);
    _scandata found;
    // The search near (305, 300) picks the second point, which DeletePoint then marks.
    ASSERT_EQ(data.FindNearestPoint(305, 300, found), 0);

    for (int round = 0; round < 2; ++round) { // deleting a deleted point again is harmless
        ASSERT_TRUE(data.DeletePoint());
        Bytes expected = file;
        // The second point starts at 33 + 45 + 2 × 37 = 152, and byte 44, the last of its 45-byte
        // point record, is the deleted flag.
        expected[33 + 45 + 2 * 37 + 44] = 1;
        EXPECT_EQ(ReadBytes(m_path), expected);
        EXPECT_EQ(data.m_nFileLength, file.size());
        EXPECT_EQ(data.GetPointAt(1).deleted, 1);
        EXPECT_EQ(data.GetPointAt(0).deleted, 0);
    }
    EXPECT_TRUE(m_prompts.m_messages.empty()); // "Deleted." is the collector's to show

    // Reopening shows that the flag persisted and that the deleted point is still counted.
    CSiteData reopened(m_path, true);
    EXPECT_EQ(reopened.GetPointCount(), 2);
    EXPECT_EQ(reopened.GetPointAt(1).deleted, 1);
}

TEST_F(SiteDataFile, DeletingBeforeAnySearchDoesNothing) {
    CSiteData data(m_path, false);
    ASSERT_TRUE(data.StoreSweep(MakeSweep(1, 1)));
    const Bytes before = ReadBytes(m_path);

    // With no point found by a search, DeletePoint returns false and leaves the file as it was.
    EXPECT_FALSE(data.DeletePoint());

    EXPECT_EQ(ReadBytes(m_path), before);
}

TEST_F(SiteDataFile, StoredRecordSizesAreTheStride) {
    struct Case {
        std::uint32_t pointSize, scanSize;
        bool bValid;
    };
    // A file's own sizes must be at least 45 and 37. Point sizes above 65535 and a scan size of
    // 0xFFFFFFFF are refused.
    const Case cases[] = {{45, 37, true},     {60, 40, true},         {44, 37, false},
                          {45, 36, false},    {0, 0, false},          {65535, 37, true},
                          {65536, 37, false}, {45, 0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pointSize) + "/" + std::to_string(c.scanSize));
        Bytes file = FileStart(c.pointSize, c.scanSize);
        if (c.bValid) {
            AddPoint(file, 5, 6, 1, 2, 0, c.pointSize);
            AddScan(file, 48240, -16, c.scanSize);
            AddScan(file, 48240, -8, c.scanSize);
        }
        WriteBytes(m_path, file);
        m_prompts.m_messages.clear();

        CSiteData data(m_path, true);

        ASSERT_EQ(data.m_bOpenFailed, !c.bValid);
        if (!c.bValid) {
            EXPECT_EQ(TextOf(data.m_openStatus), "This is not a valid data file.");
            continue;
        }
        ASSERT_EQ(data.GetPointCount(), 1);
        // The result is -8, the larger of the two scans, which is found only when each scan is
        // read at the scanSize stride.
        EXPECT_EQ(data.GetPointAt(0).maxPower, -8);
        // A new point is written with the file's own sizes, extra bytes zero.
        ASSERT_TRUE(data.StoreSweep(MakeSweep(1, 2)));
        const Bytes stored = ReadBytes(m_path);
        EXPECT_EQ(stored.size(), file.size() + c.pointSize + 2 * c.scanSize);
        const std::size_t secondScan = file.size() + c.pointSize + c.scanSize;
        EXPECT_EQ(stored[secondScan + 4], 1); // board record index 1
        EXPECT_EQ(std::count(stored.begin() + static_cast<long>(file.size()) + 45,
                             stored.begin() + static_cast<long>(file.size() + c.pointSize), 0),
                  static_cast<long>(c.pointSize - 45));
        CSiteData reopened(m_path, true);
        ASSERT_EQ(reopened.GetPointCount(), 2);
        EXPECT_EQ(reopened.GetPointAt(1).maxPower, 0);
        // The new point begins where the old file ended.
        EXPECT_EQ(reopened.GetPointAt(1).offset, file.size());
    }
}

TEST_F(SiteDataFile, RecordSizePairIsReadWhereTheHeaderSays) {
    struct Case {
        std::uint32_t pairOffset;
        bool bValid;
    };
    // Header bytes 21 to 24 give the pair's offset. Anything below 25, the header's length, is
    // refused, and any gap up to the pair is skipped.
    for (const Case c : {Case{40, true}, Case{25, true}, Case{24, false}, Case{9, false}}) {
        SCOPED_TRACE(c.pairOffset);
        Bytes file = FileStart();
        file.resize(25);
        file[21] = static_cast<std::uint8_t>(c.pairOffset);
        // Padding of 0xAA between the header and a later pair must be ignored.
        file.resize(std::max<std::size_t>(c.pairOffset, 25), 0xAA);
        test::Put(file, 45, 4);
        test::Put(file, 37, 4);
        AddPointWithPowers(file, 1, 2, 1, 1, {-32});
        WriteBytes(m_path, file);
        m_prompts.m_messages.clear();

        CSiteData data(m_path, true);

        ASSERT_EQ(data.m_bOpenFailed, !c.bValid);
        if (c.bValid) {
            ASSERT_EQ(data.GetPointCount(), 1);
            // The first point follows the 8-byte pair, so a pair at 40 puts it at 48.
            EXPECT_EQ(data.GetPointAt(0).offset, c.pairOffset + 8);
            EXPECT_EQ(data.GetPointAt(0).maxPower, -32);
        } else {
            EXPECT_EQ(TextOf(data.m_openStatus), "This is not a valid data file.");
        }
    }
}

// A sparse file whose record-size pair lies at pairOffset, followed by one point of
// records scan records.
void WriteSparseSurvey(const std::string& path, std::uint64_t pairOffset, int records) {
    Bytes start = FileStart();
    start.resize(25);
    // The pair offset goes into header bytes 21 to 24, lowest byte first.
    for (int i = 0; i < 4; ++i)
        start[21 + i] = static_cast<std::uint8_t>(pairOffset >> (8 * i));
    WriteBytes(path, start);
    Bytes tail;
    test::Put(tail, 45, 4);
    test::Put(tail, 37, 4);
    // The point holds one slot of records scans, or is an empty point when records is 0.
    AddPointWithPowers(tail, 1, 2, records ? 1 : 0, records,
                       std::vector<std::int16_t>(records, -1));
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    // Writing at pairOffset grows the file to just beyond that offset, and the gap before it holds
    // no written data.
    out.seekp(static_cast<std::streamoff>(pairOffset));
    out.write(reinterpret_cast<const char*>(tail.data()), static_cast<long>(tail.size()));
}

TEST_F(SiteDataFile, PointsBeyondWhatAnOffsetCanHoldFailTheOpen) {
    // The first point record starts beyond what a 32-bit point offset can address.
    WriteSparseSurvey(m_path, 0xFFFFFFFC, 0);

    // The first point would start at 0xFFFFFFFC + 8 = 0x100000004, beyond 0xFFFFFFFF, so no 32-bit
    // offset can hold it.
    CSiteData data(m_path, true);

    EXPECT_TRUE(data.m_bOpenFailed);
    EXPECT_EQ(data.GetPointCount(), 0);
    EXPECT_EQ(data.m_nFileLength, 0u);
    // The open fails as a read error, with no points and no length kept.
    EXPECT_EQ(TextOf(data.m_openStatus), "Cannot read '" + m_path + "': File too large.");
}

TEST_F(SiteDataFile, NoPointIsStoredWhereItsOffsetWouldNotFit) {
    WriteSparseSurvey(m_path, 0xFFFFFF00, 10); // the point ends beyond 4 GiB
    CSiteData data(m_path, true);
    // Here the point starts at 0xFFFFFF08, which fits, and its 45 + 10 × 37 = 415 bytes end past
    // 0xFFFFFFFF, so loading succeeds.
    ASSERT_EQ(data.GetPointCount(), 1);
    const std::uint64_t length = data.m_nFileLength;

    // A new point would start at the file's end, beyond 32 bits, so the store is refused before
    // anything changes.
    const Status stored = data.StoreSweep(MakeSweep(1, 1));

    EXPECT_EQ(TextOf(stored), "Cannot write '" + m_path + "': File too large.");
    EXPECT_EQ(data.GetPointCount(), 1);
    EXPECT_EQ(data.m_nFileLength, length);
}

TEST_F(SiteDataFile, AFileInUseByAnotherWriterIsNotWritten) {
    CSiteData data(m_path, false);
    CSurveyFile other(m_path);
    // A second handle opened for writing holds the file, so the data object's own open is refused
    // with the system's busy reason.
    ASSERT_TRUE(other.Open(SurveyOpenMode::ReadWrite));

    EXPECT_EQ(TextOf(data.StoreSweep(MakeSweep(1, 1))),
              "Cannot open '" + m_path + "': Device or resource busy.");
    EXPECT_EQ(data.GetPointCount(), 0);
    // Once the other writer closes, the same store succeeds, which shows that each store opens the
    // file anew.
    other.Close();
    EXPECT_TRUE(data.StoreSweep(MakeSweep(1, 1)));
}

} // namespace
} // namespace wabrin
