// The block reader hands out exactly the file's bytes, whatever the sizes asked for and
// however they straddle its blocks.
#include "survey/PointWalk.h"
#include "survey/SurveyFixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace wabrin {
namespace {

using BlockReader = test::CSurveyFileTest;

TEST_F(BlockReader, TakesReturnTheFileBytesInOrderAndStopShortAtTheEnd) {
    std::mt19937 random(7);
    test::Bytes bytes(5 * CBlockReader::kBlockSize + 12345);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    test::WriteBytes(m_path, bytes);
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::uint64_t start = 3;
    CBlockReader reader(fd, start, bytes.size() - start);
    std::uint64_t at = start;
    for (int i = 0;; ++i) {
        // Mostly record-sized takes, now and then a whole large point's worth.
        const std::size_t n = i % 40 == 39 ? kWholePointBytes - i : 1 + random() % 70000;
        ASSERT_EQ(reader.Position(), at);
        const std::uint8_t* p = reader.Take(n);
        if (!p) {
            EXPECT_EQ(reader.Error(), 0);
            EXPECT_LT(bytes.size() - at, n);
            EXPECT_EQ(reader.Buffered(), bytes.size() - at) << "the rest is buffered";
            break;
        }
        ASSERT_TRUE(std::equal(p, p + n, bytes.begin() + static_cast<std::ptrdiff_t>(at)))
            << "take " << i << " of " << n << " bytes at " << at;
        at += n;
    }
    // The cut-short records at the end come out whole.
    const std::size_t rest = bytes.size() - at, size = std::max<std::size_t>(rest / 3, 1);
    std::uint32_t got = 0;
    const std::uint8_t* p = reader.TakeRecords(size, 5, got);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(got, std::min<std::size_t>(5, rest / size));
    EXPECT_TRUE(std::equal(p, p + got * size, bytes.begin() + static_cast<std::ptrdiff_t>(at)));
    ::close(fd);
}

} // namespace
} // namespace wabrin
