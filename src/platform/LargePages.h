// Memory for large buffers (a block or a run of a file being read): whole 2 MiB pages
// where the system offers them, so that filling a fresh buffer costs one page fault per
// 2 MiB instead of one per 4 KiB. Smaller requests come from the usual allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace wabrin {

// Requests of this many bytes or more are mapped on their own, 2 MiB aligned, with the
// system asked for large pages.
constexpr std::size_t kLargePageRequest = std::size_t{1} << 20;

void* AllocateLargePages(std::size_t bytes); // throws std::bad_alloc
void FreeLargePages(void* p, std::size_t bytes);
// Asks the system for large pages under the whole 2 MiB pages of [p, p + bytes), memory
// from the usual allocator not yet touched: a hint, like the one above.
void AdviseLargePages(void* p, std::size_t bytes);

// v made n copies of value, its memory, when large and new, advised onto large pages before
// it is filled (a grid's values: a fresh 24 MB array costs some 6,000 page faults on
// small pages, a dozen on large ones).
template <class Vector>
void AssignOnLargePages(Vector& v, std::size_t n, const typename Vector::value_type& value) {
    const std::size_t bytes = n * sizeof(typename Vector::value_type);
    if (bytes >= kLargePageRequest && v.capacity() < n) {
        Vector().swap(v);
        v.reserve(n);
        AdviseLargePages(v.data(), bytes);
    }
    v.assign(n, value);
}
// The same in a new vector.
template <class T> std::vector<T> LargeVector(std::size_t n, const T& value) {
    std::vector<T> v;
    AssignOnLargePages(v, n, value);
    return v;
}

template <class T> struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargePageRequest)
            return static_cast<T*>(AllocateLargePages(bytes));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargePageRequest)
            FreeLargePages(p, bytes);
        else
            ::operator delete(p);
    }
    template <class U> bool operator==(const LargePageAllocator<U>&) const { return true; }
};

// A byte buffer on large pages.
using LargeBuffer = std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>>;

} // namespace wabrin
