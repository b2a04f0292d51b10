// A survey survives a failed write and a file cut short: the file stays parseable
// point by point and keeps every reading it still holds.
#include "survey/SiteData.h"

#include "platform/Prompts.h"
#include "survey/SurveyFixtures.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wabrin {
namespace {

using test::AddPoint;
using test::AddPointWithPowers;
using test::AddScan;
using test::Bytes;
using test::FileStart;
using test::MakeSweep;
using test::ReadBytes;
using test::WriteBytes;

class SiteDataRecovery : public test::CSurveyFileTest {};

// Exit codes of the child that stores under a file size limit.
enum ChildResult { kChildOk = 0, kStoreSucceeded = 10, kWrongMessage, kPointAdded, kNotOpened };

TEST_F(SiteDataRecovery, WriteFailingPartWayLeavesTheFileAsBeforeThePoint) {
    {
        CSiteData data(m_path, false);
        ASSERT_TRUE(data.StoreSweep(MakeSweep(2, 3)));
    }
    const Bytes before = ReadBytes(m_path);

    // A file size limit makes the write fail after its first kilobyte, as a full disk
    // would; the child ignores SIGXFSZ so the write reports EFBIG instead.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CScriptedPrompts prompts;
        SetPrompts(&prompts);
        std::signal(SIGXFSZ, SIG_IGN);
        CSiteData data(m_path, true);
        if (data.m_bOpenFailed || data.GetPointCount() != 1)
            _exit(kNotOpened);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = before.size() + 1000;
        setrlimit(RLIMIT_FSIZE, &limit);
        const Status stored = data.StoreSweep(MakeSweep(5, 300));
        if (stored)
            _exit(kStoreSucceeded);
        if (!prompts.m_messages.empty() ||
            stored.error().Text() != "Cannot write '" + m_path + "': File too large.")
            _exit(kWrongMessage);
        if (data.GetPointCount() != 1 || data.m_nFileLength != before.size())
            _exit(kPointAdded);
        _exit(kChildOk);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kChildOk);

    EXPECT_EQ(ReadBytes(m_path), before);
    CSiteData data(m_path, true);
    ASSERT_TRUE(data.StoreSweep(MakeSweep(1, 2)));
    CSiteData reopened(m_path, true);
    ASSERT_EQ(reopened.GetPointCount(), 2);
    EXPECT_EQ(reopened.GetPointAt(1).offset, before.size());
    EXPECT_EQ(reopened.m_nFileLength, before.size() + 45 + 2 * 37);
}

TEST_F(SiteDataRecovery, CutShortLastPointIsCompletedWithFillerBeforeTheNextPoint) {
    Bytes file = FileStart();
    AddPointWithPowers(file, 10, 20, 1, 1, {-5});
    const std::size_t cut = file.size();
    AddPointWithPowers(file, 14, 24, 2, 3, {-700, -600, -650}); // 3 of its 6 records
    file.resize(file.size() + 20, 0xEE);                        // part of a fourth record
    WriteBytes(m_path, file);
    CSiteData data(m_path, true);
    ASSERT_EQ(data.GetPointCount(), 2);
    EXPECT_EQ(data.GetPointAt(1).maxPower, -600);

    data.m_nPointX = 99;
    ASSERT_TRUE(data.StoreSweep(MakeSweep(1, 2)));

    // Every byte stays; the fourth record is finished and two more follow, as filler:
    // frequency 0, power at the floor.
    Bytes expected = file;
    Bytes filler;
    AddScan(filler, 0, -2000);
    expected.insert(expected.end(), filler.begin() + 20, filler.end());
    AddScan(expected, 0, -2000);
    AddScan(expected, 0, -2000);
    const std::size_t newPoint = expected.size();
    const Bytes stored = ReadBytes(m_path);
    ASSERT_EQ(stored.size(), newPoint + 45 + 2 * 37);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(newPoint)), expected);
    ASSERT_EQ(data.GetPointCount(), 3);
    EXPECT_EQ(data.GetPointAt(2).offset, newPoint);

    CSiteData reopened(m_path, true);
    ASSERT_EQ(reopened.GetPointCount(), 3);
    EXPECT_EQ(reopened.GetPointAt(1).offset, cut);
    EXPECT_EQ(reopened.GetPointAt(1).maxPower, -600); // its readings kept, none raised
    EXPECT_EQ(reopened.GetPointAt(2).offset, newPoint);
    EXPECT_EQ(reopened.GetPointAt(2).x, 99);
    EXPECT_EQ(reopened.GetPointAt(2).maxPower, 0);
}

TEST_F(SiteDataRecovery, PartOfAPointRecordAtTheEndIsKeptAsADeletedPointBeforeTheNextPoint) {
    Bytes file = FileStart();
    AddPointWithPowers(file, 10, 20, 1, 1, {-5});
    const std::size_t complete = file.size();
    AddPoint(file, 14, 24, 2, 3);
    file.resize(complete + 30); // a point record cut after 30 of its 45 bytes
    WriteBytes(m_path, file);
    CSiteData data(m_path, true);
    ASSERT_EQ(data.GetPointCount(), 1);

    ASSERT_TRUE(data.StoreSweep(MakeSweep(1, 2)));

    // The 30 bytes stay; the record is finished with zeros (no channels) and marked
    // deleted, since its sweep never reached the file.
    const Bytes stored = ReadBytes(m_path);
    ASSERT_EQ(stored.size(), complete + 45 + 45 + 2 * 37);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(file.size())), file);
    Bytes finished = file;
    finished.insert(finished.end(), 14, 0); // up to the deleted byte
    finished.push_back(1);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<long>(complete + 45)), finished);
    CSiteData reopened(m_path, true);
    ASSERT_EQ(reopened.GetPointCount(), 3);
    EXPECT_EQ(reopened.GetPointAt(1).offset, complete);
    EXPECT_EQ(reopened.GetPointAt(1).deleted, 1);
    EXPECT_EQ(reopened.GetPointAt(1).maxPower, -2000);
    EXPECT_EQ(reopened.GetPointAt(2).offset, complete + 45);
    EXPECT_EQ(reopened.GetPointAt(2).maxPower, 0);
    EXPECT_EQ(data.GetPointCount(), 3);
}

TEST_F(SiteDataRecovery, CutShortPointLargerThanAnySweepRefusesTheStoreAndKeepsTheFile) {
    // 255 channels x 1000 records announced, 2.5 channels there: filling would write
    // megabytes of nothing, and shrinking the point would destroy bytes behind its count.
    Bytes file = FileStart();
    AddPoint(file, 7, 8, 255, 1000);
    for (int i = 0; i < 2500; ++i)
        AddScan(file, 48240, static_cast<std::int16_t>(i == 1500 ? -100 : i == 2200 ? -1 : -900));
    WriteBytes(m_path, file);
    CSiteData data(m_path, true);
    ASSERT_EQ(data.GetPointCount(), 1);
    EXPECT_EQ(data.GetPointAt(0).maxPower, -1);

    const Status stored = data.StoreSweep(MakeSweep(1, 2));

    EXPECT_EQ(ReadBytes(m_path), file);
    EXPECT_EQ(test::TextOf(stored),
              "Cannot store the sweep in '" + m_path +
                  "': point 1 at (7,8) is cut short and announces 255000 scan records, more "
                  "than any sweep; the file is left as it is.");
    EXPECT_EQ(data.GetPointCount(), 1);
    EXPECT_EQ(data.GetPointAt(0).maxPower, -1);
    EXPECT_EQ(data.m_nFileLength, file.size());
}

// Whatever byte a survey was cut at, the next store keeps every byte of it, and memory
// holds exactly what the file then holds.
TEST_F(SiteDataRecovery, StoreAfterACutAtAnyByteKeepsEveryByteAndMatchesTheFile) {
    Bytes whole = FileStart();
    AddPointWithPowers(whole, 10, 20, 1, 1, {-5});
    AddPointWithPowers(whole, 14, 24, 2, 2, {-700, -600, -650, -800});
    for (std::size_t length = 33; length <= whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        WriteBytes(m_path, cut);
        std::vector<_scandata> stored;
        {
            CSiteData data(m_path, true);
            ASSERT_FALSE(data.m_bOpenFailed);
            data.m_nPointX = 99;
            ASSERT_TRUE(data.StoreSweep(MakeSweep(1, 2, /*maxPower=*/0))); // as its records
            for (int i = 0; i < data.GetPointCount(); ++i)
                stored.push_back(data.GetPointAt(i));
        }
        const Bytes after = ReadBytes(m_path);
        ASSERT_GE(after.size(), cut.size());
        EXPECT_TRUE(std::equal(cut.begin(), cut.end(), after.begin()));
        CSiteData reopened(m_path, true);
        ASSERT_EQ(reopened.GetPointCount(), static_cast<int>(stored.size()));
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const _scandata p = reopened.GetPointAt(static_cast<int>(i));
            EXPECT_EQ(p.x, stored[i].x);
            EXPECT_EQ(p.y, stored[i].y);
            EXPECT_EQ(p.maxPower, stored[i].maxPower);
            EXPECT_EQ(p.offset, stored[i].offset);
            EXPECT_EQ(p.deleted, stored[i].deleted);
        }
        EXPECT_EQ(stored.back().x, 99);
        EXPECT_EQ(stored.back().deleted, 0);
        EXPECT_EQ(stored.back().offset + 45 + 2 * 37, after.size());
        // No reading appears that the survey did not hold.
        for (std::size_t i = 0; i + 1 < stored.size(); ++i)
            EXPECT_LE(stored[i].maxPower, -5);
    }
}

} // namespace
} // namespace wabrin
