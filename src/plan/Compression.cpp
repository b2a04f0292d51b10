/*
 * Decodes a projection picture's coded stream: the head's 256 frequencies rebuild the Huffman
 * tree, then the coded bits are fetched in pieces and turned into bytes by the bit-by-bit walk or
 * the fast decoder. BuildTree must follow SetFrequencies. It builds the fast tables and resets the
 * walk state (m_nState, m_nMask), and both decoders use that state to carry an open code from one
 * piece to the next. DecompressBytes and DecompressPieces differ only in where the pieces come
 * from and whom a refusal names.
 */
#include "plan/Compression.h"

#include "plan/FastTable.h"
#include "platform/ByteOrder.h"
#include "platform/LargePages.h"

#include <algorithm>
#include <cstring>

namespace wabrin {

namespace {

// Coded bytes asked of the reader per piece; as every code takes at least one bit, one piece
// yields at most 8 * 64 KiB = 512 KiB of symbols.
constexpr std::size_t kInChunk = 64 * 1024;

// The reasons in words; the subject is the block file, or none for a stream in memory.
std::string ShortHead() {
    return "the picture block is shorter than its head of " +
           std::to_string(CCompression::kHeadBytes) + " bytes (lengths and frequency table)";
}

std::string TooLarge(std::uint64_t nBytes) {
    return "the picture block would decode to " + std::to_string(nBytes) +
           " bytes, more than the " + std::to_string(CCompression::kMaxPictureBytes) +
           " bytes a projection picture may have";
}

} // namespace

CCompression::CCompression(std::string strInPath, std::string strOutPath)
    : m_strInPath(std::move(strInPath)), m_strOutPath(std::move(strOutPath)),
      m_pFast(std::make_unique<FastTable>()) {}

CCompression::~CCompression() = default;

void CCompression::SetFrequencies(const std::uint8_t* pTable) {
    std::fill(std::begin(m_weight), std::end(m_weight), 0u);
    for (int i = 0; i < 256; ++i)
        m_weight[i] = le::U32(pTable + 4 * i);
}

void CCompression::SetFrequencies(const std::uint32_t* pFrequencies) {
    std::fill(std::begin(m_weight), std::end(m_weight), 0u);
    std::copy(pFrequencies, pFrequencies + 256, m_weight);
}

void CCompression::BuildTree() {
    for (int i = 0; i < kNodes; ++i) {
        CNode& node = m_nodes[i];
        node.m_nLeft = node.m_nRight = node.m_nParent = -1;
        node.m_bLeaf = i < 256;
        node.m_symbol = static_cast<std::uint8_t>(i < 256 ? i : 0);
        node.m_nWeight = 0;
        // Every leaf takes part whatever its weight, so the 256 leaves always need exactly 255
        // merges and the root ends at node 510.
        m_active[i] = i < 256;
    }
    int next = 256;
    for (;;) {
        // One pass in index order: the least weight wins, the earlier index on a tie.
        int m1 = -1;
        int m2 = -1;
        for (int i = 0; i < next; ++i) {
            if (!m_active[i])
                continue;
            if (m1 < 0) {
                m1 = i;
            } else if (m_weight[i] < m_weight[m1]) {
                m2 = m1;
                m1 = i;
            } else if (m2 < 0 || m_weight[i] < m_weight[m2]) {
                m2 = i;
            }
        }
        if (m2 < 0)
            break;
        CNode& node = m_nodes[next];
        // Children go by index, not by weight: the lower index takes the 0 bit, so m1 = 300 and m2
        // = 5 give left 5 and right 300.
        node.m_nLeft = static_cast<std::int16_t>(std::min(m1, m2));
        node.m_nRight = static_cast<std::int16_t>(std::max(m1, m2));
        m_nodes[m1].m_nParent = m_nodes[m2].m_nParent = static_cast<std::int16_t>(next);
        m_weight[next] = m_weight[m1] + m_weight[m2]; // wraps modulo 2^32
        node.m_nWeight = m_weight[next];
        m_active[m1] = m_active[m2] = 0;
        m_active[next] = 1;
        ++next;
    }
    m_nRoot = static_cast<std::int16_t>(next - 1);
    // The fast tables are read from the finished tree, and the reset sends the next stream's first
    // bit to the root.
    BuildFastTable();
    ResetDecoding();
}

void CCompression::ResetDecoding() {
    m_nState = -1;
    m_nMask = 0x01;
}

bool CCompression::DecodeBits(std::uint8_t byte, int& nBitsLeft, std::uint8_t& symbol) {
    // Needs nBitsLeft > 0, with m_nMask on this byte's next unread bit.
    std::int16_t node = m_nState < 0 ? m_nRoot : m_nState;
    do {
        node = (byte & m_nMask) ? m_nodes[node].m_nRight : m_nodes[node].m_nLeft;
        --nBitsLeft;
        m_nMask = static_cast<std::uint8_t>(m_nMask << 1);
    } while (!m_nodes[node].m_bLeaf && nBitsLeft > 0);
    if (m_nodes[node].m_bLeaf) {
        symbol = m_nodes[node].m_symbol;
        m_nState = -1;
        // While bits remain, the mask stays on the next one, so the next call continues in this
        // byte.
        if (nBitsLeft == 0)
            m_nMask = 0x01;
        return true;
    }
    // The byte ran out inside a code: the node is kept so the next byte, or the next call,
    // continues from it.
    m_nState = node;
    m_nMask = 0x01;
    return false;
}

std::size_t CCompression::DecodeReference(const std::uint8_t* pIn, std::size_t n,
                                          std::uint8_t* pOut) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int nBitsLeft = 8;
        while (nBitsLeft > 0) {
            std::uint8_t symbol;
            if (DecodeBits(pIn[i], nBitsLeft, symbol))
                pOut[count++] = symbol;
        }
    }
    return count;
}

Result<std::uint32_t> CCompression::DecompressBytes(std::span<const std::uint8_t> stream,
                                                    std::vector<std::uint8_t>& out,
                                                    bool bReference) {
    std::size_t pos = 0;
    // Past the end, each call yields an empty span, which DecodeStream takes as the end of the
    // stream.
    const StreamPieces next = [&](std::size_t nMax) -> Result<std::span<const std::uint8_t>> {
        const std::size_t n = std::min(nMax, stream.size() - pos);
        pos += n;
        return stream.subspan(pos - n, n);
    };
    return DecodeStream(next, out, bReference, "");
}

Result<std::uint32_t> CCompression::DecompressPieces(const StreamPieces& next,
                                                     UnfilledBytes& out) {
    return DecodeStream(next, out, false, m_strInPath);
}

template <class Bytes>
Result<std::uint32_t> CCompression::DecodeStream(const StreamPieces& next, Bytes& out,
                                                 bool bReference, const std::string& strSubject) {
    out.clear();
    Result<std::span<const std::uint8_t>> head = next(kHeadBytes);
    if (!head)
        return head.error();
    if (head->size() < kHeadBytes)
        return Refusal("read", strSubject, ShortHead());
    // Bytes 0-3 are not read, and L is checked before any allocation.
    const std::uint32_t nLength = le::U32(head->data() + 4);
    if (nLength > kMaxPictureBytes)
        return Refusal("decode", strSubject, TooLarge(nLength));
    SetFrequencies(head->data() + 8);
    BuildTree();

    // Room for L and one chunk's worst case from the start, so that a picture of the
    // length it announces is decoded without moving it.
    std::size_t nRoom = std::size_t{nLength} + 8 * kInChunk + kOutSlack;
    // Filled once, front to back: on large pages a plan of 36 MB takes a few dozen page
    // faults instead of 9,000.
    out.reserve(nRoom);
    AdviseLargePages(out.data(), nRoom);
    out.resize(nRoom);
    std::size_t nDecoded = 0;
    for (;;) {
        Result<std::span<const std::uint8_t>> piece = next(kInChunk);
        if (!piece) {
            out.clear();
            return piece.error();
        }
        const std::size_t n = piece->size();
        if (n == 0)
            break;
        // Grows, at least doubling, when this piece's worst case would pass the room. For example,
        // with room 1,048,576 and 614,400 decoded, n = 65,536 needs 1,138,752, so the room becomes
        // 2,097,152.
        if (nDecoded + 8 * n + kOutSlack > nRoom) {
            nRoom = std::max(2 * nRoom, nDecoded + 8 * n + kOutSlack);
            out.resize(nRoom);
        }
        const std::uint8_t* pIn = piece->data();
        std::uint8_t* pOut = out.data() + nDecoded;
        nDecoded += bReference ? DecodeReference(pIn, n, pOut) : DecodeFast(pIn, n, pOut);
        // Checked after the write, which the room allows; it also keeps the count within uint32
        // for the return.
        if (nDecoded > kMaxPictureBytes) {
            out.clear();
            return Refusal("decode", strSubject, TooLarge(nDecoded));
        }
    }
    out.resize(nDecoded);
    // More symbols than L are all kept; fewer are padded with 0xFF, which the returned count
    // leaves out.
    if (nDecoded < nLength)
        out.resize(nLength, 0xFF);
    return static_cast<std::uint32_t>(nDecoded);
}

} // namespace wabrin
