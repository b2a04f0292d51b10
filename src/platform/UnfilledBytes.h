// Bytes that are written whole after they are allocated (a decoded picture): growing the
// vector leaves the new bytes as they are instead of zero-filling them first, which would
// cost a pass over all of its memory only to be overwritten.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace wabrin {

template <class T> struct UnfilledAllocator : std::allocator<T> {
    UnfilledAllocator() = default;
    template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U> struct rebind {
        using other = UnfilledAllocator<U>;
    };
    // A new element without arguments is left as it is; with arguments it is made of them.
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using UnfilledBytes = std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>>;

} // namespace wabrin
