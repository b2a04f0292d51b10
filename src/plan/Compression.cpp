#include "plan/Compression.h"

#include "plan/FastTable.h"
#include "platform/ByteOrder.h"
#include "platform/PosixFile.h"

#include <algorithm>
#include <cstring>

namespace wabrin {

namespace {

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
    BuildFastTable();
    ResetDecoding();
}

void CCompression::ResetDecoding() {
    m_nState = -1;
    m_nMask = 0x01;
}

bool CCompression::DecodeBits(std::uint8_t byte, int& nBitsLeft, std::uint8_t& symbol) {
    std::int16_t node = m_nState < 0 ? m_nRoot : m_nState;
    do {
        node = (byte & m_nMask) ? m_nodes[node].m_nRight : m_nodes[node].m_nLeft;
        --nBitsLeft;
        m_nMask = static_cast<std::uint8_t>(m_nMask << 1);
    } while (!m_nodes[node].m_bLeaf && nBitsLeft > 0);
    if (m_nodes[node].m_bLeaf) {
        symbol = m_nodes[node].m_symbol;
        m_nState = -1;
        if (nBitsLeft == 0)
            m_nMask = 0x01;
        return true;
    }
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

Result<std::uint32_t> CCompression::Decompress() {
    CPosixFile in;
    CPosixFile out;
    if (!in.Open(m_strInPath, CPosixFile::Mode::Read))
        return SystemFailure("open", m_strInPath, in.Error());
    if (!out.Open(m_strOutPath, CPosixFile::Mode::Create))
        return SystemFailure("create", m_strOutPath, out.Error());

    std::uint8_t head[kHeadBytes];
    const std::int64_t nHead = in.Read(head, kHeadBytes);
    if (nHead < 0)
        return SystemFailure("read", m_strInPath, in.Error());
    if (static_cast<std::size_t>(nHead) < kHeadBytes)
        return Refusal("read", m_strInPath, ShortHead());
    const std::uint32_t nLength = le::U32(head + 4);
    if (nLength > kMaxPictureBytes)
        return Refusal("decode", m_strInPath, TooLarge(nLength));
    SetFrequencies(head + 8);
    BuildTree();

    std::vector<std::uint8_t> inBuffer(kInChunk);
    std::vector<std::uint8_t> outBuffer(8 * kInChunk + kOutSlack);
    std::uint64_t nDecoded = 0;
    for (;;) {
        const std::int64_t got = in.Read(inBuffer.data(), inBuffer.size());
        if (got < 0)
            return SystemFailure("read", m_strInPath, in.Error());
        if (got == 0)
            break;
        const std::size_t k =
            DecodeFast(inBuffer.data(), static_cast<std::size_t>(got), outBuffer.data());
        nDecoded += k;
        if (nDecoded > kMaxPictureBytes)
            return Refusal("decode", m_strInPath, TooLarge(nDecoded));
        if (!out.Write(outBuffer.data(), k))
            return SystemFailure("write", m_strOutPath, out.Error());
    }
    if (nDecoded < nLength) {
        std::fill(outBuffer.begin(), outBuffer.end(), 0xFF);
        for (std::uint64_t left = nLength - nDecoded; left > 0;) {
            const std::size_t k =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, outBuffer.size()));
            if (!out.Write(outBuffer.data(), k))
                return SystemFailure("write", m_strOutPath, out.Error());
            left -= k;
        }
    }
    in.Close();
    if (!out.Close())
        return SystemFailure("write", m_strOutPath, out.Error());
    return static_cast<std::uint32_t>(nDecoded);
}

Result<std::uint32_t> CCompression::DecompressBytes(std::span<const std::uint8_t> stream,
                                                    std::vector<std::uint8_t>& out,
                                                    bool bReference) {
    out.clear();
    if (stream.size() < kHeadBytes)
        return Refusal("decode", "", ShortHead());
    const std::uint32_t nLength = le::U32(stream.data() + 4);
    if (nLength > kMaxPictureBytes)
        return Refusal("decode", "", TooLarge(nLength));
    SetFrequencies(stream.data() + 8);
    BuildTree();

    std::size_t nDecoded = 0;
    for (std::size_t pos = kHeadBytes; pos < stream.size();) {
        const std::size_t n = std::min(kInChunk, stream.size() - pos);
        out.resize(nDecoded + 8 * n + kOutSlack);
        const std::uint8_t* pIn = stream.data() + pos;
        std::uint8_t* pOut = out.data() + nDecoded;
        nDecoded += bReference ? DecodeReference(pIn, n, pOut) : DecodeFast(pIn, n, pOut);
        out.resize(nDecoded);
        if (nDecoded > kMaxPictureBytes)
            return Refusal("decode", "", TooLarge(nDecoded));
        pos += n;
    }
    if (nDecoded < nLength)
        out.resize(nLength, 0xFF);
    return static_cast<std::uint32_t>(nDecoded);
}

} // namespace wabrin
