/*
 * Makes a stream the decoder reads back exactly: the byte counts of data feed the decoder's own
 * BuildTree, and each symbol's code is read up the parent links. The bits follow a head of block
 * length, L and the 256 counts. The last byte is padded with bits of the deepest code, and the
 * block length is written last, once the size is known. MakeProjectionFile puts the stream behind
 * a zeroed header holding the six reference doubles.
 */
#include "plan/Encoder.h"

#include "plan/Compression.h"
#include "plan/SiteProjection.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace wabrin {

namespace {

// Emits bits least significant first into bytes.
class CBitWriter {
public:
    explicit CBitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
    // New bits sit above the pending ones and whole bytes leave from the bottom, so at most 7 stay
    // pending, and n <= 56 keeps the sum within 64 bits.
    void Put(std::uint64_t bits, int n) { // n <= 56
        m_acc |= bits << m_nAcc;
        m_nAcc += n;
        while (m_nAcc >= 8) {
            m_out.push_back(static_cast<std::uint8_t>(m_acc));
            m_acc >>= 8;
            m_nAcc -= 8;
        }
    }
    int Pending() const { return m_nAcc; }

private:
    std::vector<std::uint8_t>& m_out;
    std::uint64_t m_acc = 0;
    int m_nAcc = 0;
};

} // namespace

Result<std::vector<std::uint8_t>> EncodeStream(std::span<const std::uint8_t> data) {
    if (data.size() > CCompression::kMaxPictureBytes)
        return Verdict({},
                       "The picture is " + std::to_string(data.size()) + " bytes, more than the " +
                           std::to_string(CCompression::kMaxPictureBytes) +
                           " bytes a projection picture may have.",
                       0);
    std::vector<std::uint8_t> stream;
    std::uint32_t frequencies[256] = {};
    // The counts fit in 32 bits, since data is at most 512 MiB.
    for (std::uint8_t byte : data)
        ++frequencies[byte];
    auto pTree = std::make_unique<CCompression>("", "");
    pTree->SetFrequencies(frequencies);
    pTree->BuildTree();

    // Each code as its bits from the root, first bit lowest; codes may be up to 255 long.
    std::vector<std::vector<std::uint8_t>> codes(256);
    int deepest = 0;
    for (int symbol = 0; symbol < 256; ++symbol) {
        std::vector<std::uint8_t>& code = codes[symbol];
        // Goes from leaf to root, taking 1 where the node is its parent's right child; the code is
        // reversed below into root-first order.
        for (int n = symbol; pTree->Node(n).m_nParent >= 0; n = pTree->Node(n).m_nParent)
            code.push_back(pTree->Node(pTree->Node(n).m_nParent).m_nRight == n);
        std::reverse(code.begin(), code.end());
        // The strict > keeps the lowest symbol of the greatest depth.
        if (code.size() > codes[deepest].size())
            deepest = symbol;
    }
    // Each code's first 56 bits become one word for a single Put; longer codes go bit by bit
    // below.
    std::uint64_t packed[256] = {};
    for (int symbol = 0; symbol < 256; ++symbol)
        for (std::size_t i = 0; i < codes[symbol].size() && i < 56; ++i)
            packed[symbol] |= std::uint64_t{codes[symbol][i]} << i;

    stream.assign(CCompression::kHeadBytes, 0);
    le::PutU32(stream.data() + 4, static_cast<std::uint32_t>(data.size()));
    for (int i = 0; i < 256; ++i)
        le::PutU32(stream.data() + 8 + 4 * i, frequencies[i]);
    stream.reserve(CCompression::kHeadBytes + data.size() / 4);
    CBitWriter writer(stream);
    for (std::uint8_t byte : data) {
        const std::vector<std::uint8_t>& code = codes[byte];
        if (code.size() <= 56) {
            writer.Put(packed[byte], static_cast<int>(code.size()));
        } else {
            for (std::uint8_t bit : code)
                writer.Put(bit, 1);
        }
    }
    // Every tree of 256 leaves has one at depth 8 or more, so fewer than 8 bits along its
    // path pass only internal nodes: the decoder takes them as an unfinished code.
    for (int i = 0; writer.Pending() != 0; ++i)
        writer.Put(codes[deepest][i], 1);
    if (stream.size() > UINT32_MAX)
        return Verdict({}, "The coded picture is too large for a projection file.", 0);
    // The block length counts the whole stream, head included.
    le::PutU32(stream.data(), static_cast<std::uint32_t>(stream.size()));
    return stream;
}

std::vector<std::uint8_t> MakeProjectionFile(const std::array<double, 6>& reference,
                                             std::span<const std::uint8_t> stream) {
    std::vector<std::uint8_t> file(CSiteProjection::kHeaderBytes, 0);
    static constexpr std::size_t kOffsets[6] = {14, 22, 46, 54, 38, 70};
    for (int i = 0; i < 6; ++i) {
        le::PutU64(file.data() + kOffsets[i], std::bit_cast<std::uint64_t>(reference[i]));
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

} // namespace wabrin
