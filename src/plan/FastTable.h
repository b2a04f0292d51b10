// Tables and scratch space of the fast decoder, built with the code tree: what the next
// kBits bits of the stream decode to, the symbol of a one-bit code (the long runs of a
// plan's white), and the output buffers of the lanes that decode parts of the input side
// by side.
#pragma once

#include <cstdint>
#include <vector>

namespace wabrin {

struct CCompression::FastTable {
    static constexpr int kBits = 11;
    static constexpr int kMaxSymbols = 6;
    static constexpr int kLanes = 4;
    // Code boundaries each later lane records at its start, for the lane before it to meet.
    static constexpr int kMarks = 256;

    // Bits 0-47: up to six symbols, first in the lowest byte; bits 48-51: their count;
    // bits 52-55: the bits they take. With no complete code in kBits bits: count 0 and
    // bits 0-15 the internal node the kBits bits lead to.
    std::uint64_t entry[1 << kBits];
    bool bRun = false;          // the root has a leaf child
    std::uint64_t nRunBits = 0; // all zeros or all ones: the bit of the one-bit code
    std::uint8_t runSymbol = 0;

    std::vector<std::uint8_t> lanes[kLanes];
    // Positions (ending with SIZE_MAX) and output counts at the start and the first steps.
    std::size_t markPos[kLanes][kMarks + 2];
    std::size_t markCount[kLanes][kMarks + 2];
};

} // namespace wabrin
