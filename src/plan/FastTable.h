// Tables of the fast decoder, built with the code tree: what the next kBits bits of the
// stream decode to, and the symbol of a one-bit code that makes up the long runs of a
// plan's background.
#pragma once

#include <cstdint>

namespace wabrin {

struct CCompression::FastTable {
    static constexpr int kBits = 11;
    static constexpr int kMaxSymbols = 6;

    // Bits 0-47: up to six symbols, first in the lowest byte; bits 48-51: their count;
    // bits 52-55: the bits they take. With no complete code in kBits bits: count 0 and
    // bits 0-15 the internal node the kBits bits lead to.
    std::uint64_t entry[1 << kBits];
    bool bRun = false;          // the root has a leaf child
    std::uint64_t nRunBits = 0; // all zeros or all ones: the bit of the one-bit code
    std::uint8_t runSymbol = 0;
};

} // namespace wabrin
