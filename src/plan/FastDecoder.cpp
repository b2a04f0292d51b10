// The fast decoder. A table of the next 11 bits gives up to six symbols at once, and a run
// of a one-bit code (the white of a plan) is written 64 bytes at a time; codes longer than
// the table and the last bytes of the input are walked bit by bit.
//
// Each step depends on where the step before ended, so one stream keeps the processor
// waiting. Large inputs are therefore cut at byte boundaries into four lanes decoded side
// by side. A lane that starts at a cut guesses that a code starts there; the lane before
// it runs on past the cut until it stands where the later lane stood at a step's end, from
// which point both decode the same symbols, and the outputs are joined there. A lane
// that the one before never meets is dropped and decoded again by that one.
#include "plan/Compression.h"
#include "plan/FastTable.h"

#include <bit>
#include <cstring>

namespace wabrin {

namespace {

constexpr std::size_t kLaneMinBytes = 8 * 1024; // smaller inputs run as one lane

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

struct Lane {
    std::size_t pos = 0; // bit position in the input
    std::uint8_t* out = nullptr;
    int node = -1;         // an open code's node at the end of the input, else -1
    std::size_t limit = 0; // the lane steps while pos is below this
    std::uint8_t* begin = nullptr;
};

class CStepper {
public:
    CStepper(const CCompression::FastTable& table, const CNode* nodes, int root,
             const std::uint8_t* in, std::size_t n)
        : m_table(table), m_nodes(nodes), m_root(root), m_in(in), m_nBits(8 * n),
          m_stepEnd(n >= 8 ? 8 * (n - 7) : 0) {
        std::memset(m_runBytes, table.runSymbol, sizeof m_runBytes);
    }

    // Steps are allowed while the eight bytes from pos / 8 lie inside the input. A lane
    // whose long code ran into the end of the input stands at the end, beyond StepEnd.
    std::size_t StepEnd() const { return m_stepEnd; }
    bool CanStep(const Lane& lane, std::size_t limit) const {
        return lane.pos < limit && lane.pos < m_stepEnd;
    }

    // One step from a code boundary: a run, a table entry or one long code.
    inline void Step(Lane& lane) const {
        const std::uint64_t w = Load64(m_in + (lane.pos >> 3)) >> (lane.pos & 7);
        if (m_table.bRun) {
            const int run = std::countr_zero((w ^ m_table.nRunBits) | (1ull << 56));
            if (run >= 8) {
                std::memcpy(lane.out, m_runBytes, sizeof m_runBytes);
                lane.out += run;
                lane.pos += run;
                return;
            }
        }
        const std::uint64_t e = m_table.entry[w & ((1u << CCompression::FastTable::kBits) - 1)];
        const std::uint64_t count = e >> 48 & 15;
        if (count) {
            Store64(lane.out, e);
            lane.out += count;
            lane.pos += e >> 52;
            return;
        }
        lane.node = static_cast<int>(e & 0xFFFF);
        lane.pos += CCompression::FastTable::kBits;
        Walk(lane);
    }

    // Walks bit by bit to the end of one code, or to the end of the input, where the open
    // code's node stays in lane.node. True when a code was completed.
    bool Walk(Lane& lane) const {
        int node = lane.node < 0 ? m_root : lane.node;
        while (lane.pos < m_nBits) {
            const bool bit = m_in[lane.pos >> 3] >> (lane.pos & 7) & 1;
            ++lane.pos;
            node = bit ? m_nodes[node].m_nRight : m_nodes[node].m_nLeft;
            if (m_nodes[node].m_bLeaf) {
                *lane.out++ = m_nodes[node].m_symbol;
                lane.node = -1;
                return true;
            }
        }
        lane.node = node;
        return false;
    }

    std::size_t Bits() const { return m_nBits; }

private:
    const CCompression::FastTable& m_table;
    const CNode* m_nodes;
    int m_root;
    const std::uint8_t* m_in;
    std::size_t m_nBits;
    std::size_t m_stepEnd;
    std::uint8_t m_runBytes[64];
};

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
    FastTable& table = *m_pFast;
    const CStepper stepper(table, m_nodes, m_nRoot, pIn, n);
    constexpr int kLanes = FastTable::kLanes;
    static_assert(kLanes == 4, "the side-by-side loop below steps four lanes");
    Lane lanes[kLanes];
    Lane& first = lanes[0];
    first.out = first.begin = pOut;
    first.node = m_nState;
    first.limit = stepper.StepEnd();
    int used = 1;
    if (first.node < 0 || stepper.Walk(first)) {
        if (n >= kLaneMinBytes) {
            used = kLanes;
            for (int k = 1; k < kLanes; ++k) {
                Lane& lane = lanes[k];
                lane.pos = 8 * (n * k / kLanes);
                lanes[k - 1].limit = lane.pos;
                lane.limit = stepper.StepEnd();
                const std::size_t capacity = 8 * (n - lane.pos / 8) + kOutSlack;
                if (table.lanes[k].size() < capacity)
                    table.lanes[k].resize(capacity);
                lane.out = lane.begin = table.lanes[k].data();
            }
            // Each later lane notes where its first steps end.
            for (int k = 1; k < kLanes; ++k) {
                Lane& lane = lanes[k];
                int m = 0;
                table.markPos[k][0] = lane.pos;
                table.markCount[k][0] = 0;
                while (m < FastTable::kMarks && stepper.CanStep(lane, lane.limit)) {
                    stepper.Step(lane);
                    ++m;
                    table.markPos[k][m] = lane.pos;
                    table.markCount[k][m] = static_cast<std::size_t>(lane.out - lane.begin);
                }
                table.markPos[k][m + 1] = SIZE_MAX;
            }
            while (stepper.CanStep(lanes[0], lanes[0].limit) &&
                   stepper.CanStep(lanes[1], lanes[1].limit) &&
                   stepper.CanStep(lanes[2], lanes[2].limit) &&
                   stepper.CanStep(lanes[3], lanes[3].limit)) {
                stepper.Step(lanes[0]);
                stepper.Step(lanes[1]);
                stepper.Step(lanes[2]);
                stepper.Step(lanes[3]);
            }
            for (Lane& lane : lanes)
                while (stepper.CanStep(lane, lane.limit))
                    stepper.Step(lane);
        }
    }

    // Join the lanes: the live lane before runs on until it meets the next one's marks.
    std::size_t from[kLanes] = {};
    bool live[kLanes] = {true, false, false, false};
    int prev = 0;
    for (int k = 1; k < used; ++k) {
        Lane& lane = lanes[prev];
        const std::size_t* marks = table.markPos[k];
        int j = 0;
        bool bMet = false;
        for (;;) {
            while (marks[j] < lane.pos)
                ++j;
            if (marks[j] == SIZE_MAX)
                break;
            if (marks[j] == lane.pos && lane.node < 0) {
                bMet = true;
                break;
            }
            if (!stepper.CanStep(lane, SIZE_MAX))
                break;
            stepper.Step(lane);
        }
        if (bMet) {
            from[k] = table.markCount[k][j];
            live[k] = true;
            prev = k;
        } else {
            // Decode the dropped lane's part again from where this lane stands.
            while (stepper.CanStep(lane, lanes[k].limit))
                stepper.Step(lane);
        }
    }
    Lane& last = lanes[prev];
    while (stepper.CanStep(last, SIZE_MAX))
        stepper.Step(last);
    while (last.pos < stepper.Bits() && stepper.Walk(last)) {
    }

    std::uint8_t* out = lanes[0].out;
    for (int k = 1; k < used; ++k) {
        if (!live[k])
            continue;
        const std::size_t count = static_cast<std::size_t>(lanes[k].out - lanes[k].begin) - from[k];
        std::memmove(out, lanes[k].begin + from[k], count);
        out += count;
    }
    m_nState = static_cast<std::int16_t>(last.node);
    m_nMask = 0x01;
    return static_cast<std::size_t>(out - pOut);
}

} // namespace wabrin
