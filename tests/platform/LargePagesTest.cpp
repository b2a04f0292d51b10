// Buffers on large pages behave as any vector: contents kept as they grow across the
// size where large pages begin and as they shrink back, and large ones 2 MiB aligned.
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

} // namespace
} // namespace wabrin
