// Buffers on large pages behave as any vector: contents kept as they grow across the
// size where large pages begin and as they shrink back, and large ones 2 MiB aligned;
// vectors advised onto them hold what they were given.
#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace wabrin {
namespace {

bool Holds(const LargeBuffer& buffer, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (buffer[i] != static_cast<std::uint8_t>(i * 7))
            return false;
    return true;
}

TEST(LargePages, BuffersKeepTheirBytesAcrossTheLargePageSize) {
    LargeBuffer buffer;
    std::size_t filled = 0;
    for (const std::size_t size : {std::size_t{4096}, kLargePageRequest - 1, kLargePageRequest,
                                   3 * kLargePageRequest + 5, std::size_t{9} << 20}) {
        buffer.resize(size);
        for (std::size_t i = filled; i < size; ++i)
            buffer[i] = static_cast<std::uint8_t>(i * 7);
        ASSERT_TRUE(Holds(buffer, size)) << size;
        filled = size;
        if (buffer.capacity() >= kLargePageRequest) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % (std::size_t{2} << 20), 0u)
                << size;
        }
    }
    buffer.resize(100);
    buffer.shrink_to_fit(); // back to the usual allocator
    EXPECT_TRUE(Holds(buffer, 100));
}

// A plain vector filled on advised pages: every element the value, at any size, and one
// with room enough keeps its memory (a grid's values computed again).
TEST(LargePages, AdvisedVectorsHoldTheirValues) {
    for (const std::size_t n : {std::size_t{0}, std::size_t{10}, std::size_t{3} << 20}) {
        const std::vector<double> v = LargeVector(n, -1.5);
        ASSERT_EQ(v.size(), n);
        for (const double x : v)
            ASSERT_EQ(x, -1.5);
    }
    std::vector<double> grid = LargeVector(std::size_t{1} << 20, 0.0);
    const double* before = grid.data();
    AssignOnLargePages(grid, std::size_t{1} << 19, 2.0);
    EXPECT_EQ(grid.data(), before);
    EXPECT_EQ(grid.size(), std::size_t{1} << 19);
    EXPECT_EQ(grid.back(), 2.0);
    AssignOnLargePages(grid, std::size_t{3} << 19, 3.0);
    EXPECT_EQ(grid.size(), std::size_t{3} << 19);
    EXPECT_EQ(grid.front(), 3.0);
}

} // namespace
} // namespace wabrin
