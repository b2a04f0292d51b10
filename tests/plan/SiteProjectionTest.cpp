/*
 * Tests CSiteProjection loading a projection file: 146 header bytes kept as read, holding six
 * reference values, followed by a coded picture block. Load copies the block to the path plus "c",
 * decodes it to a bitmap written to the path plus "b", and hands the bitmap to an optional reader
 * callback. The stored name, length, header and references change only when every step succeeds.
 * Each test builds its file with MakeProjection in a temporary folder, then checks the work files,
 * the stored state and the failure text, using scripted prompts to confirm that no message was
 * shown.
 */
#include "plan/SiteProjection.h"
#include "PlanTestSupport.h"
#include "bitmap/BitmapFile.h"
#include "plan/Compression.h"
#include "plan/Encoder.h"
#include "platform/FileError.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace wabrin {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The bitmap the picture block must decode to, and the whole projection file built around it.
struct Projection {
    Bytes bitmap;
    Bytes file;
};

// Synthetic floor pixels become a 24-bit bitmap, the encoder codes it, and MakeProjectionFile puts
// the header and references in front of the stream. A failed encode is recorded by EXPECT_TRUE and
// leaves an empty stream, so the test runs on and fails at its own checks.
Projection MakeProjection(int w, int h, unsigned seed, const std::array<double, 6>& reference) {
    const auto pixels = test::FloorPlanPixels(w, h, seed);
    Projection p;
    p.bitmap = MakeBitmap24(w, h, pixels.data());
    Result<Bytes> coded = EncodeStream(p.bitmap);
    EXPECT_TRUE(coded);
    const Bytes stream = coded ? coded.value() : Bytes{};
    p.file = MakeProjectionFile(reference, stream);
    return p;
}

class SiteProjectionTest : public ::testing::Test {
protected:
    // A temporary folder, removed after the test, so the work files of different tests never meet.
    test::CTempDir m_dir;
    CScriptedPrompts m_prompts;
    // Declared after m_prompts, so the scope is built after the prompts it refers to and ends
    // before them.
    CPromptsScope m_scope{m_prompts};
};

// A projection never loaded has empty names, length zero, an all-zero reference and header, and no
// taps.
TEST_F(SiteProjectionTest, BeforeAnyLoadEverythingIsEmpty) {
    const CSiteProjection projection;
    EXPECT_EQ(projection.FileName(), "");
    EXPECT_EQ(projection.FileLength(), 0u);
    EXPECT_EQ(projection.PicturePath(), "");
    EXPECT_EQ(projection.Reference(), (std::array<double, 6>{}));
    EXPECT_EQ(projection.Header(), (std::array<std::uint8_t, 146>{}));
    EXPECT_TRUE(projection.Taps().empty());
}

// The 14 leading bytes and byte 100 get values the file builder did not write. The header must
// still equal the file byte for byte, so Load takes those 146 bytes as they are.
TEST_F(SiteProjectionTest, LoadWritesBothWorkFilesAndTakesNameLengthHeaderAndReferences) {
    Projection p = MakeProjection(120, 90, 1, {1.5, -2.25, 3, 4, 5, 6});
    for (int i = 0; i < 14; ++i) // bytes the system does not interpret
        p.file[i] = static_cast<std::uint8_t>(0xA0 + i);
    p.file[100] = 0x5A;
    const fs::path path = m_dir / "hall.qpf";
    test::WriteBytes(path, p.file);

    CSiteProjection projection;
    Bytes picture;
    // The reader receives the decoded bitmap as a span; copying it out lets the test compare it
    // with the bitmap that was encoded.
    ASSERT_TRUE(projection.Load(path.string(), [&picture](std::span<const std::uint8_t> bytes) {
        picture.assign(bytes.begin(), bytes.end());
        return Status{};
    }));
    EXPECT_TRUE(m_prompts.m_messages.empty());
    EXPECT_EQ(picture, p.bitmap);
    EXPECT_EQ(projection.FileName(), "hall.qpf");
    EXPECT_EQ(projection.Path(), path.string());
    EXPECT_EQ(projection.FileLength(), p.file.size());
    // Work file names are the projection path with a letter appended: "c" holds bytes 146 onwards
    // unchanged, "b" holds the decoded bitmap.
    EXPECT_EQ(projection.PicturePath(), path.string() + "b");
    EXPECT_EQ(projection.Reference(), (std::array<double, 6>{1.5, -2.25, 3, 4, 5, 6}));
    EXPECT_TRUE(std::equal(p.file.begin(), p.file.begin() + 146, projection.Header().begin()));
    EXPECT_EQ(test::ReadBytes(path.string() + "c"), Bytes(p.file.begin() + 146, p.file.end()));
    EXPECT_EQ(test::ReadBytes(path.string() + "b"), p.bitmap);
}

// WorkFiles::None still decodes the picture and feeds the reader but writes neither work file, so
// the folder holds only the projection and PicturePath stays empty.
TEST_F(SiteProjectionTest, ALoadWithoutWorkFilesWritesNothing) {
    const Projection good = MakeProjection(60, 40, 7, {});
    const fs::path path = m_dir / "plan.qpf";
    test::WriteBytes(path, good.file);
    std::vector<std::uint8_t> picture;
    CSiteProjection projection;
    ASSERT_TRUE(projection.Load(
        path.string(),
        [&](std::span<const std::uint8_t> decoded) {
            picture.assign(decoded.begin(), decoded.end());
            return Status{};
        },
        CSiteProjection::WorkFiles::None));
    EXPECT_EQ(picture, good.bitmap);
    EXPECT_EQ(projection.PicturePath(), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), {}), 1);
}

// Two cut-off cases: bytes appended after the block stay out of the "c" file, and a file 100 bytes
// short still yields a picture of the full length L.
TEST_F(SiteProjectionTest, TheBlockStopsAtNAndAtTheEndOfTheFile) {
    Projection p = MakeProjection(40, 30, 2, {});
    const Bytes block(p.file.begin() + 146, p.file.end());
    const fs::path path = m_dir / "plan.qpf";

    // Bytes after the block are not read.
    Bytes longer = p.file;
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    test::WriteBytes(path, longer);
    CSiteProjection projection;
    ASSERT_TRUE(projection.Load(path.string()));
    EXPECT_EQ(test::ReadBytes(path.string() + "c"), block);
    EXPECT_EQ(test::ReadBytes(path.string() + "b"), p.bitmap);
    EXPECT_FALSE(projection.PictureReadPercent()); // the whole picture was there

    // N beyond the end: the bytes present go to the block file and decode; the rest of the
    // picture is 0xFF fill up to L.
    Bytes cut(p.file.begin(), p.file.end() - 100);
    test::WriteBytes(path, cut);
    ASSERT_TRUE(projection.Load(path.string()));
    EXPECT_EQ(test::ReadBytes(path.string() + "c"), Bytes(cut.begin() + 146, cut.end()));
    const Bytes picture = test::ReadBytes(path.string() + "b");
    ASSERT_EQ(picture.size(), p.bitmap.size());
    // The first 1000 bytes decode as before; the last byte lies beyond what the cut code held, so
    // it is the 0xFF fill.
    EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 1000, p.bitmap.begin()));
    EXPECT_EQ(picture.back(), 0xFF);
    EXPECT_EQ(projection.FileLength(), cut.size());
    // How much of the picture the file held is known, and said.
    const std::size_t nDecoded = static_cast<std::size_t>(
        std::mismatch(picture.begin(), picture.end(), p.bitmap.begin()).first - picture.begin());
    // nDecoded counts the leading bytes that equal the encoded bitmap; the reported percentage
    // must match it within 8 bytes' worth.
    ASSERT_TRUE(projection.PictureReadPercent());
    EXPECT_LT(*projection.PictureReadPercent(), 100.0);
    EXPECT_NEAR(*projection.PictureReadPercent(), 100.0 * nDecoded / p.bitmap.size(),
                100.0 * 8 / p.bitmap.size()); // the last symbols of a cut code may differ
    // 69.96 is rounded to one decimal, 70.0, in the warning.
    EXPECT_EQ(ShortPictureWarning("plan.qpf", 69.96),
              "Only 70.0 % of the picture of 'plan.qpf' could be read; the rest is white.");

    // A whole projection loaded next forgets it.
    test::WriteBytes(path, p.file);
    // Loading a complete file resets the percentage to empty instead of keeping the short load's
    // value.
    ASSERT_TRUE(projection.Load(path.string()));
    EXPECT_FALSE(projection.PictureReadPercent());
}

// Each case fails at a different step: opening the file, creating a work file, reading the block
// head, or checking the decoded size limit. After every failure the projection must still describe
// good.qpf.
TEST_F(SiteProjectionTest, AFailedLoadShowsWhyAndKeepsThePreviousProjection) {
    const Projection good = MakeProjection(40, 30, 3, {7, 7, 7, 7, 7, 7});
    const fs::path goodPath = m_dir / "good.qpf";
    test::WriteBytes(goodPath, good.file);

    const fs::path missing = m_dir / "missing.qpf";
    const fs::path shortFile = m_dir / "short.qpf";
    // 1000 bytes leave 854 after the 146-byte header, fewer than the 1032-byte head the block
    // needs.
    test::WriteBytes(shortFile, Bytes(good.file.begin(), good.file.begin() + 1000));
    const fs::path huge = m_dir / "huge.qpf";
    Bytes hugeBytes = good.file;
    // File offset 150 is block offset 4. Overwriting byte 153 sets the top byte of the
    // little-endian L, so the expected size keeps L's lower 24 bits and adds 0x40000000.
    hugeBytes[150 + 3] = 0x40; // L of 1 GiB and more
    test::WriteBytes(huge, hugeBytes);
    const fs::path noBlock = m_dir / "noblock.qpf";
    test::WriteBytes(noBlock, good.file);
    // A directory where the block file goes makes creating that file fail with EISDIR, after the
    // projection itself opened.
    fs::create_directory(noBlock.string() + "c");
    const fs::path noPicture = m_dir / "nopicture.qpf";
    test::WriteBytes(noPicture, good.file);
    fs::create_directory(noPicture.string() + "b");
    const fs::path fifo = m_dir / "fifo.qpf"; // without a writer a blocking open would hang
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        fs::path path;
        std::string message;
    } cases[] = {
        {missing, FileErrorText("open", missing.string(), ENOENT)},
        {m_dir.Path(), FileErrorText("open", m_dir.Path().string(), EISDIR)},
        {fifo, "Cannot open '" + fifo.string() + "': not a regular file."},
        {noBlock, FileErrorText("create", noBlock.string() + "c", EISDIR)},
        {noPicture, FileErrorText("create", noPicture.string() + "b", EISDIR)},
        {shortFile, "Cannot read '" + shortFile.string() +
                        "c': the picture block is shorter than its head of 1032 bytes (lengths "
                        "and frequency table)."},
        {huge, "Cannot decode '" + huge.string() + "c': the picture block would decode to " +
                   std::to_string(0x40000000u + (good.bitmap.size() & 0xFFFFFF)) +
                   " bytes, more than the 536870912 bytes a projection picture may have."},
    };
    CSiteProjection projection;
    ASSERT_TRUE(projection.Load(goodPath.string()));
    const auto header = projection.Header();
    for (const Case& c : cases) {
        const Status loaded = projection.Load(c.path.string());
        // ASSERT stops at the first case that loads, since every later check would then compare
        // against the wrong file.
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_EQ(loaded.error().Text(), c.message);
        EXPECT_EQ(loaded.error().code, 0); // only the picture reader's faults are numbered
        EXPECT_TRUE(m_prompts.m_messages.empty());
        EXPECT_EQ(projection.FileName(), "good.qpf");
        EXPECT_EQ(projection.FileLength(), good.file.size());
        EXPECT_EQ(projection.PicturePath(), goodPath.string() + "b");
        EXPECT_EQ(projection.Header(), header);
        EXPECT_EQ(projection.Reference()[0], 7.0);
    }
}

// Loading b.qpf after a.qpf takes all of b's values and leaves no taps behind.
TEST_F(SiteProjectionTest, ASecondProjectionReplacesTheFirst) {
    const Projection first = MakeProjection(40, 30, 4, {1, 1, 1, 1, 1, 1});
    const Projection second = MakeProjection(60, 20, 5, {2, 2, 2, 2, 2, 2});
    test::WriteBytes(m_dir / "a.qpf", first.file);
    test::WriteBytes(m_dir / "b.qpf", second.file);
    CSiteProjection projection;
    ASSERT_TRUE(projection.Load((m_dir / "a.qpf").string()));
    ASSERT_TRUE(projection.Load((m_dir / "b.qpf").string()));
    EXPECT_EQ(projection.FileName(), "b.qpf");
    EXPECT_EQ(projection.FileLength(), second.file.size());
    EXPECT_EQ(projection.Reference()[5], 2.0);
    EXPECT_EQ(test::ReadBytes(m_dir / "b.qpfb"), second.bitmap);
    EXPECT_TRUE(projection.Taps().empty());
    // The same file again rewrites its work files with the same bytes.
    fs::remove(m_dir / "b.qpfb");
    ASSERT_TRUE(projection.Load((m_dir / "b.qpf").string()));
    EXPECT_EQ(test::ReadBytes(m_dir / "b.qpfb"), second.bitmap);
}

// Files in the folder other than the projection, its work files and those listed.
std::vector<std::string> StrayFiles(const fs::path& dir, const fs::path& projection,
                                    std::initializer_list<std::string> expected = {}) {
    // Anything else left here after a load, such as a temporary name used while writing a work
    // file, shows up as stray.
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string base = projection.filename().string();
        if (name != base && name != base + "c" && name != base + "b" &&
            std::find(expected.begin(), expected.end(), name) == expected.end())
            stray.push_back(name);
    }
    return stray;
}

// A symbolic link pointing at a script is put where each work file goes. The load must replace the
// link with a regular file holding the expected bytes and leave the script's bytes unchanged.
TEST_F(SiteProjectionTest, AWorkFileThatIsALinkIsReplacedAndItsTargetStaysUntouched) {
    const Projection p = MakeProjection(40, 30, 6, {});
    const fs::path path = m_dir / "plan.qpf";
    test::WriteBytes(path, p.file);
    const Bytes script = {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'};
    for (const char* suffix : {"c", "b"}) {
        SCOPED_TRACE(suffix);
        const fs::path target = m_dir / "script.sh";
        test::WriteBytes(target, script);
        const fs::path work = path.string() + suffix;
        // The previous round's work file is removed first, since create_symlink fails on an
        // existing path.
        fs::remove(work);
        fs::create_symlink(target, work);

        CSiteProjection projection;
        ASSERT_TRUE(projection.Load(path.string()));
        EXPECT_EQ(test::ReadBytes(target), script);
        EXPECT_FALSE(fs::is_symlink(work));
        EXPECT_EQ(test::ReadBytes(work),
                  *suffix == 'c' ? Bytes(p.file.begin() + 146, p.file.end()) : p.bitmap);
        EXPECT_EQ(StrayFiles(m_dir.Path(), path, {"script.sh"}), std::vector<std::string>{});
    }
}

TEST_F(SiteProjectionTest, AFailedWorkFileWriteLeavesNoTemporaryFile) {
    const Projection p = MakeProjection(200, 150, 7, {});
    const fs::path path = m_dir / "plan.qpf";
    test::WriteBytes(path, p.file);

    // Writes past 64 KiB fail with EFBIG (the signal ignored, as the programs do), so
    // the block file is written and the picture file is not.
    ASSERT_GT(p.bitmap.size(), 65536u);
    ASSERT_LT(p.file.size(), 65536u);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    // Without ignoring SIGXFSZ, exceeding the size limit would end the test process instead of
    // failing the write.
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 65536;
    setrlimit(RLIMIT_FSIZE, &limit);
    CSiteProjection projection;
    const Status loaded = projection.Load(path.string());
    // Both are restored right after Load and before any ASSERT, since a failed ASSERT returns from
    // the test and would leave the limit and signal set for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().Text(), FileErrorText("write", path.string() + "b", EFBIG));
    // The failed picture write leaves neither the picture file nor a temporary file behind; with
    // no earlier load, the name stays empty.
    EXPECT_FALSE(fs::exists(path.string() + "b"));
    EXPECT_EQ(StrayFiles(m_dir.Path(), path), std::vector<std::string>{});
    EXPECT_EQ(projection.FileName(), "");
}

// The reader sees the second bitmap and refuses it. Load returns that failure with its code and
// reason intact, and the projection keeps a.qpf's name, length, picture path and references.
TEST_F(SiteProjectionTest, APictureTheReaderRefusesLeavesTheProjectionShownBefore) {
    const Projection first = MakeProjection(40, 30, 8, {1, 1, 1, 1, 1, 1});
    const Projection second = MakeProjection(60, 20, 9, {2, 2, 2, 2, 2, 2});
    test::WriteBytes(m_dir / "a.qpf", first.file);
    test::WriteBytes(m_dir / "b.qpf", second.file);
    CSiteProjection projection;
    ASSERT_TRUE(projection.Load((m_dir / "a.qpf").string()));

    Bytes offered;
    Failure refusal = Refusal("read", "", "not this one");
    refusal.code = 7;
    const Status loaded = projection.Load((m_dir / "b.qpf").string(),
                                          [&](std::span<const std::uint8_t> picture) -> Status {
                                              offered.assign(picture.begin(), picture.end());
                                              return refusal;
                                          });
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, 7); // the reader's own failure, as it gave it
    EXPECT_EQ(loaded.error().reason, "not this one");
    EXPECT_EQ(offered, second.bitmap);
    EXPECT_EQ(projection.FileName(), "a.qpf");
    EXPECT_EQ(projection.FileLength(), first.file.size());
    EXPECT_EQ(projection.PicturePath(), (m_dir / "a.qpfb").string());
    EXPECT_EQ(projection.Reference()[0], 1.0);
}

} // namespace
} // namespace wabrin
