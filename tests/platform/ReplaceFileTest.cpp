// Replacing a file: the new bytes appear under the name all at once, a link at the name
// is replaced and never written through, and a failure leaves the old file whole and no
// new file behind.
#include "platform/ReplaceFile.h"
#include "platform/FileError.h"

#include "FullDisk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace wabrin {
namespace {

namespace fs = std::filesystem;

// The span views the string's own bytes without copying, so the string must outlive it; the
// temporaries passed below live until the call's full expression ends.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wabrin-replace-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Entries counts everything in the test folder, and the tests use it to prove that no
    // temporary file was left behind.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), {}));
    }
    fs::path m_dir;
};

// out is a symbolic link to target. Afterwards the target must still hold "precious", out must be
// a regular file, and exactly 2 entries must remain.
TEST_F(ReplaceFileTest, ALinkAtTheNameIsReplacedAndItsTargetLeftAlone) {
    const fs::path target = m_dir / "victim.txt";
    const fs::path out = m_dir / "out.txt";
    WriteText(target, "precious");
    fs::create_symlink(target, out);
    ASSERT_TRUE(ReplaceFileWith(out.string(), Bytes("new")));
    EXPECT_EQ(ReadText(target), "precious");
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(ReadText(out), "new");
    EXPECT_EQ(Entries(), 2u);
}

// Writing through the dangling link would create planted.txt, so its absence shows the link itself
// was replaced.
TEST_F(ReplaceFileTest, ADanglingLinkIsReplacedWithoutCreatingItsTarget) {
    const fs::path out = m_dir / "out.txt";
    fs::create_symlink(m_dir / "planted.txt", out);
    ASSERT_TRUE(ReplaceFileWith(out.string(), Bytes("new")));
    EXPECT_FALSE(fs::exists(m_dir / "planted.txt"));
    EXPECT_EQ(ReadText(out), "new");
}

TEST_F(ReplaceFileTest, PiecesAndAStreamMakeOneFileOnlyWhenCommitted) {
    const fs::path out = m_dir / "out.txt";
    WriteText(out, "old");
    CFileReplacement replacement(out.string());
    // Begin must succeed before Write, Stream or Commit are used.
    ASSERT_TRUE(replacement.Begin());
    ASSERT_TRUE(replacement.Write(Bytes("one,")));
    std::FILE* stream = replacement.Stream();
    ASSERT_NE(stream, nullptr);
    // The expected result needs the stream's "two," to land between the two Writes, in the order
    // they were issued.
    std::fputs("two,", stream);
    ASSERT_TRUE(replacement.Write(Bytes("three")));
    EXPECT_EQ(ReadText(out), "old"); // nothing shows before the commit
    ASSERT_TRUE(replacement.Commit());
    EXPECT_EQ(ReadText(out), "one,two,three");
    // One entry is left, meaning the temporary was moved onto the name instead of being left
    // beside it.
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(ReplaceFileTest, AnAbandonedReplacementLeavesTheOldFileAndNoTemporary) {
    const fs::path out = m_dir / "out.txt";
    WriteText(out, "old");
    {
        // The replacement ends with this block without Commit. The old contents must survive, and
        // the temporary must be removed.
        CFileReplacement replacement(out.string());
        ASSERT_TRUE(replacement.Begin());
        ASSERT_TRUE(replacement.Write(Bytes("half")));
    }
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(ReplaceFileTest, FailuresNameTheFileWithTheSystemsReason) {
    const fs::path folder = m_dir / "taken";
    fs::create_directory(folder);
    WriteText(folder / "keep", "kept");
    struct Case {
        fs::path path;
        std::string text;
    } const cases[] = {
        {m_dir / "missing" / "out.txt",
         FileErrorText("create", (m_dir / "missing" / "out.txt").string(), ENOENT)},
        {folder, FileErrorText("create", folder.string(), EISDIR)},
    };
    for (const Case& c : cases) {
        const Status status = ReplaceFileWith(c.path.string(), Bytes("new"));
        ASSERT_FALSE(status) << c.path;
        EXPECT_EQ(status.error().Text(), c.text);
    }
    EXPECT_EQ(ReadText(folder / "keep"), "kept");
    // Only the "taken" folder remains, so neither failure left a temporary file.
    EXPECT_EQ(Entries(), 1u);
}

TEST(ReplaceFileOnAFullDisk, LeavesTheOldFileWholeAndNoTemporary) {
    // CFullDisk mounts a small file system, which needs root; without it, the test is skipped
    // instead of failing.
    test::CFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string out = disk.File("out.txt");
    WriteText(out, "old and whole");
    disk.Fill();
    const std::size_t entries = disk.Entries();
    // On the filled disk, 10000 bytes cannot be written. The error must come from the write step
    // with ENOSPC, the old text must stay whole, and the entry count must be unchanged.
    const Status status = ReplaceFileWith(out, Bytes(std::string(10000, 'n')));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().Text(), FileErrorText("write", out, ENOSPC));
    EXPECT_EQ(ReadText(out), "old and whole");
    EXPECT_EQ(disk.Entries(), entries);
}

} // namespace
} // namespace wabrin
