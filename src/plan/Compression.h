// The decoder of projection pictures: a static Huffman code over byte values whose tree
// is rebuilt from the 256 frequencies at the head of the stream.
//
// Stream: uint32 block length (skipped), uint32 L, 256 x uint32 frequencies, then the
// coded bits, least significant bit of each byte first, up to the end of the stream. The
// output is every symbol the bits complete, then 0xFF up to L bytes; nothing is cut.
#pragma once

#include "platform/Result.h"
#include "platform/UnfilledBytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wabrin {

// One node of the code tree. Nodes 0-255 are the leaves of the byte values, 256-510 the
// internal nodes in order of creation.
class CNode {
public:
    virtual ~CNode() = default;

    std::int16_t m_nLeft = -1;   // child on a 0 bit
    std::int16_t m_nRight = -1;  // child on a 1 bit
    std::int16_t m_nParent = -1; // -1 for the root
    std::uint8_t m_bLeaf = 0;
    std::uint8_t m_symbol = 0;
    std::uint32_t m_nWeight = 0; // internal nodes only; leaves keep theirs in m_weight
};

class CCompression {
public:
    static constexpr std::size_t kHeadBytes = 1032;
    static constexpr int kNodes = 513;
    // The largest decoded picture accepted, far above any real plan (a 10000 x 10000
    // 24-bit picture is 300 MB): a damaged L must not write gigabytes of fill.
    static constexpr std::uint32_t kMaxPictureBytes = 512u * 1024 * 1024;
    // The decode calls may write this far beyond the symbols they return.
    static constexpr std::size_t kOutSlack = 64;

    CCompression(std::string strInPath, std::string strOutPath);
    virtual ~CCompression();
    CCompression(const CCompression&) = delete;
    CCompression& operator=(const CCompression&) = delete;

    // Decodes a stream in memory: out receives the decoded bytes and the fill. The count
    // of symbols decoded (the 0xFF fill not counted), or why not.
    // bReference decodes with the bit-by-bit walk instead of the fast decoder.
    Result<std::uint32_t> DecompressBytes(std::span<const std::uint8_t> stream,
                                          std::vector<std::uint8_t>& out, bool bReference = false);
    // The coded stream in pieces: each call gives the next nMax bytes (fewer only where
    // the stream ends, none after it), valid until the next call, or why they could not be
    // read. A reader of a file holds one piece at a time, never the whole block.
    using StreamPieces = std::function<Result<std::span<const std::uint8_t>>(std::size_t nMax)>;
    // Decodes the stream as DecompressBytes does, its failures naming the input file; out
    // is grown without being zero-filled (the decoder writes every byte it keeps).
    Result<std::uint32_t> DecompressPieces(const StreamPieces& next, UnfilledBytes& out);

    // The steps, open for the encoder, the tests, the benchmark and the fuzzers.
    void SetFrequencies(const std::uint8_t* pTable); // 1024 bytes, little-endian
    void SetFrequencies(const std::uint32_t* pFrequencies);
    void BuildTree();
    // Back to the root, at the first bit of the next byte.
    void ResetDecoding();
    // Both decode n whole bytes, continuing any code left open by the call before, and
    // return the count of symbols written to pOut, which needs 8 * n + kOutSlack bytes.
    // DecodeReference walks the tree bit by bit exactly as DecodeBits defines it;
    // DecodeFast gives the same bytes from tables and runs.
    std::size_t DecodeReference(const std::uint8_t* pIn, std::size_t n, std::uint8_t* pOut);
    std::size_t DecodeFast(const std::uint8_t* pIn, std::size_t n, std::uint8_t* pOut);

    const CNode& Node(int n) const { return m_nodes[n]; }
    std::uint32_t Weight(int n) const { return m_weight[n]; }
    std::int16_t Root() const { return m_nRoot; }

    // The fast decoder's tables and scratch space (FastTable.h), built with the tree.
    struct FastTable;

private:
    template <class Bytes>
    Result<std::uint32_t> DecodeStream(const StreamPieces& next, Bytes& out, bool bReference,
                                       const std::string& strSubject);
    // One step of the walk on one input byte; true with the symbol when a leaf is reached.
    bool DecodeBits(std::uint8_t byte, int& nBitsLeft, std::uint8_t& symbol);
    void BuildFastTable();

    std::string m_strInPath;
    std::string m_strOutPath;
    std::uint32_t m_weight[kNodes] = {};
    std::uint8_t m_active[kNodes] = {};
    CNode m_nodes[kNodes];
    std::int16_t m_nRoot = -1;
    std::int16_t m_nState = -1; // node where an open code stands, -1 at the root
    std::uint8_t m_nMask = 0x01;
    std::unique_ptr<FastTable> m_pFast;
};

} // namespace wabrin
