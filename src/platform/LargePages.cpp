/*
 * Maps anonymous memory on 2 MiB boundaries and asks the kernel for transparent huge pages under
 * it. AllocateLargePages and FreeLargePages must be given the same byte count, since both round it
 * up to whole large pages. AdviseLargePages only hints at memory that another allocator owns.
 */
#include "platform/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace wabrin {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) {
    // Rounds up to whole large pages: 3 MiB gives 4 MiB, and 2 MiB stays 2 MiB.
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

void* AllocateLargePages(std::size_t bytes) {
    // Map a page more than needed, keep the aligned part and give back the rest.
    const std::size_t size = Rounded(bytes);
    // The extra large page guarantees that a 2 MiB boundary falls inside the mapping with size
    // bytes still mapped after it.
    void* pMapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(pMapped);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start)
        ::munmap(pMapped, aligned - start);
    // After the head and tail are trimmed, exactly [aligned, aligned + size) stays mapped, which
    // is the range FreeLargePages unmaps.
    if (const std::uintptr_t end = start + size + kLargePage; end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE); // a hint: without large pages the memory still works
#endif
    return p;
}

void AdviseLargePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    // Only the whole large pages inside the range are advised: the start rounds up and the end
    // rounds down, so a range that spans no aligned page gets no advice.
    const std::uintptr_t first = (start + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t end = (start + bytes) / kLargePage * kLargePage;
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void FreeLargePages(void* p, std::size_t bytes) {
    ::munmap(p, Rounded(bytes));
}

} // namespace wabrin
