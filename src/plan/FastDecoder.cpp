// The fast decoder: a table of the next 11 bits gives up to six symbols at once, and a
// run of a one-bit code (the white of a plan) is written 64 bytes at a time. Codes longer
// than the table and the last bytes of each call are walked bit by bit.
#include "plan/Compression.h"
#include "plan/FastTable.h"

#include <bit>
#include <cstring>

namespace wabrin {

namespace {

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

inline void Store64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

} // namespace

void CCompression::BuildFastTable() {
    FastTable& table = *m_pFast;
    constexpr int kBits = FastTable::kBits;
    for (std::uint32_t index = 0; index < (1u << kBits); ++index) {
        std::uint64_t symbols = 0;
        std::uint64_t count = 0;
        std::uint64_t used = 0;
        int node = m_nRoot;
        for (int bit = 0; bit < kBits && count < FastTable::kMaxSymbols; ++bit) {
            node = (index >> bit & 1) ? m_nodes[node].m_nRight : m_nodes[node].m_nLeft;
            if (m_nodes[node].m_bLeaf) {
                symbols |= std::uint64_t{m_nodes[node].m_symbol} << (8 * count);
                ++count;
                used = bit + 1;
                node = m_nRoot;
            }
        }
        table.entry[index] =
            count ? symbols | count << 48 | used << 52 : static_cast<std::uint64_t>(node);
    }
    const CNode& root = m_nodes[m_nRoot];
    table.bRun = m_nodes[root.m_nLeft].m_bLeaf || m_nodes[root.m_nRight].m_bLeaf;
    const bool bOne = !m_nodes[root.m_nLeft].m_bLeaf;
    table.nRunBits = bOne ? ~std::uint64_t{0} : 0;
    table.runSymbol = m_nodes[bOne ? root.m_nRight : root.m_nLeft].m_symbol;
}

std::size_t CCompression::DecodeFast(const std::uint8_t* pIn, std::size_t n, std::uint8_t* pOut) {
    const FastTable& table = *m_pFast;
    constexpr std::uint64_t kMask = (1u << FastTable::kBits) - 1;
    const CNode* nodes = m_nodes;
    std::uint8_t* out = pOut;
    const std::size_t nBits = 8 * n;
    std::size_t pos = 0;
    int node = m_nState < 0 ? m_nRoot : m_nState;

    // Walks from node until a leaf or the end of the input; true at a leaf.
    auto walk = [&]() {
        while (pos < nBits) {
            const bool bit = pIn[pos >> 3] >> (pos & 7) & 1;
            ++pos;
            node = bit ? nodes[node].m_nRight : nodes[node].m_nLeft;
            if (nodes[node].m_bLeaf) {
                *out++ = nodes[node].m_symbol;
                node = m_nRoot;
                return true;
            }
        }
        return false;
    };

    if (node == m_nRoot || walk()) {
        // Every read below stays within the eight bytes from byte pos / 8.
        const std::size_t end = n >= 8 ? n - 8 : 0;
        std::uint64_t runWord = 0x0101010101010101ull * table.runSymbol;
        while (n >= 8 && (pos >> 3) <= end) {
            const std::uint64_t w = Load64(pIn + (pos >> 3)) >> (pos & 7);
            if (table.bRun) {
                const int run = std::countr_zero((w ^ table.nRunBits) | (1ull << 56));
                if (run >= 8) {
                    for (int i = 0; i < 64; i += 8)
                        Store64(out + i, runWord);
                    out += run;
                    pos += run;
                    continue;
                }
            }
            const std::uint64_t e = table.entry[w & kMask];
            const std::uint64_t count = e >> 48 & 15;
            if (count) {
                Store64(out, e);
                out += count;
                pos += e >> 52;
            } else {
                node = static_cast<int>(e & 0xFFFF);
                pos += FastTable::kBits;
                if (!walk())
                    break;
            }
        }
        while (walk()) {
        }
    }
    m_nState = static_cast<std::int16_t>(node == m_nRoot ? -1 : node);
    m_nMask = 0x01;
    return static_cast<std::size_t>(out - pOut);
}

} // namespace wabrin
