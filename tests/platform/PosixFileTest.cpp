// The POSIX file: positioned reads and writes leave the position alone, locks exclude
// each other, a folder does not open, and every failure keeps the system's reason.
#include "platform/PosixFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace wabrin {
namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in the pattern in place, so the string's own buffer is passed and
// then read back as the folder's path. If mkdtemp fails, the ASSERT stops the test before anything
// uses m_dir.
class PosixFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wabrin-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "data.bin").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
    std::string m_path;
};

TEST_F(PosixFileTest, PositionedReadsAndWritesLeaveThePositionAlone) {
    CPosixFile file;
    ASSERT_TRUE(file.Open(m_path, CPosixFile::Mode::Create));
    // The bytes are traced as follows: "abcdef", then WriteAt(2) gives "abXYef", and the plain
    // Write appends to give "abXYefgh", which is 8 bytes.
    ASSERT_TRUE(file.Write("abcdef", 6));
    ASSERT_TRUE(file.WriteAt(2, "XY", 2));
    ASSERT_TRUE(file.Write("gh", 2)); // goes on after "f", not after "XY"
    ASSERT_TRUE(file.Close());

    ASSERT_TRUE(file.Open(m_path, CPosixFile::Mode::ReadWrite));
    char buffer[16] = {};
    // 16 bytes are asked for at offset 6 of the 8-byte file, so only 2 come back.
    EXPECT_EQ(file.ReadAt(6, buffer, sizeof buffer), 2); // fewer only at the end
    EXPECT_EQ(std::string(buffer, 2), "gh");
    EXPECT_EQ(file.Read(buffer, 8), 8); // from the start: ReadAt moved nothing
    EXPECT_EQ(std::string(buffer, 8), "abXYefgh");
    // Truncating to 3 bytes leaves "abX".
    ASSERT_TRUE(file.Truncate(3));
    std::uint64_t nLength = 0;
    ASSERT_TRUE(file.Length(nLength));
    EXPECT_EQ(nLength, 3u);
}

TEST_F(PosixFileTest, CreateKeepLeavesTheFileAsItIsUntilTruncated) {
    {
        CPosixFile file;
        ASSERT_TRUE(file.Open(m_path, CPosixFile::Mode::Create));
        ASSERT_TRUE(file.Write("abc", 3));
    }
    CPosixFile file;
    ASSERT_TRUE(file.Open(m_path, CPosixFile::Mode::CreateKeep));
    std::uint64_t nLength = 0;
    ASSERT_TRUE(file.Length(nLength));
    EXPECT_EQ(nLength, 3u);
}

TEST_F(PosixFileTest, AnExclusiveLockShutsOutEveryOtherLock) {
    // A temporary object creates the empty file, because the Read opens below do not create it.
    ASSERT_TRUE(CPosixFile().Open(m_path, CPosixFile::Mode::Create));
    struct Case {
        bool bFirstShared;
        bool bSecondShared;
        bool bSecondGetsIt;
    };
    // Of the four combinations of shared and exclusive locks, only two shared locks may be held
    // together.
    const Case cases[] = {
        {false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        // Both objects are declared inside the loop, so each case starts with newly opened files.
        CPosixFile first;
        CPosixFile second;
        ASSERT_TRUE(first.Open(m_path, CPosixFile::Mode::Read));
        ASSERT_TRUE(second.Open(m_path, CPosixFile::Mode::Read));
        ASSERT_TRUE(first.Lock(c.bFirstShared));
        EXPECT_EQ(second.Lock(c.bSecondShared), c.bSecondGetsIt);
        if (!c.bSecondGetsIt) {
            // A refused lock is expected to fail at once with EBUSY rather than wait, since
            // waiting would hang the test.
            EXPECT_EQ(second.Error(), EBUSY);
        }
    }
}

TEST_F(PosixFileTest, FailuresKeepTheSystemsReason) {
    CPosixFile file;
    // Error keeps the errno of the last failed Open. A folder gives EISDIR. A missing file without
    // Create gives ENOENT, and Create does not make a missing parent folder, so it also gives
    // ENOENT.
    EXPECT_FALSE(file.Open(m_dir.string(), CPosixFile::Mode::Read));
    EXPECT_EQ(file.Error(), EISDIR);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open((m_dir / "missing.bin").string(), CPosixFile::Mode::ReadWrite));
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_FALSE(file.Open((m_dir / "no" / "such.bin").string(), CPosixFile::Mode::Create));
    EXPECT_EQ(file.Error(), ENOENT);
}

TEST(LastPathComponentTest, IsWhatFollowsTheLastSlash) {
    EXPECT_EQ(LastPathComponent("plans/hall.qpf"), "hall.qpf");
    EXPECT_EQ(LastPathComponent("/a/b/Data.wsd"), "Data.wsd");
    EXPECT_EQ(LastPathComponent("Data.wsd"), "Data.wsd");
    // A path that ends in a slash has an empty last component.
    EXPECT_EQ(LastPathComponent("plans/"), "");
}

} // namespace
} // namespace wabrin
