#include "plan/Encoder.h"

#include "plan/Compression.h"
#include "plan/SiteProjection.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace wabrin {

namespace {

void PutLe16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Emits bits least significant first into bytes.
class CBitWriter {
public:
    explicit CBitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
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

std::vector<std::uint8_t> MakeBitmap24(std::int32_t nWidth, std::int32_t nHeight,
                                       const std::uint32_t* pPixels) {
    const std::size_t w = static_cast<std::size_t>(nWidth);
    const std::size_t h = static_cast<std::size_t>(nHeight);
    const std::size_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> file(54 + stride * h, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    PutLe32(file, 10, 54);
    PutLe32(file, 14, 40);
    PutLe32(file, 18, static_cast<std::uint32_t>(nWidth));
    PutLe32(file, 22, static_cast<std::uint32_t>(nHeight));
    PutLe16(file, 26, 1);
    PutLe16(file, 28, 24);
    PutLe32(file, 34, static_cast<std::uint32_t>(stride * h));
    PutLe32(file, 38, 2835); // 72 dots per inch
    PutLe32(file, 42, 2835);
    for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* row = file.data() + 54 + (h - 1 - y) * stride;
        const std::uint32_t* src = pPixels + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(src[x]);
            row[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(src[x] >> 16);
        }
    }
    return file;
}

bool EncodeStream(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& stream,
                  std::string& strError) {
    if (data.size() > CCompression::kMaxPictureBytes) {
        strError = "The picture is " + std::to_string(data.size()) + " bytes, more than the " +
                   std::to_string(CCompression::kMaxPictureBytes) +
                   " bytes a projection picture may have.";
        return false;
    }
    std::uint32_t frequencies[256] = {};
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
        for (int n = symbol; pTree->Node(n).m_nParent >= 0; n = pTree->Node(n).m_nParent)
            code.push_back(pTree->Node(pTree->Node(n).m_nParent).m_nRight == n);
        std::reverse(code.begin(), code.end());
        if (code.size() > codes[deepest].size())
            deepest = symbol;
    }
    std::uint64_t packed[256] = {};
    for (int symbol = 0; symbol < 256; ++symbol)
        for (std::size_t i = 0; i < codes[symbol].size() && i < 56; ++i)
            packed[symbol] |= std::uint64_t{codes[symbol][i]} << i;

    stream.assign(CCompression::kHeadBytes, 0);
    PutLe32(stream, 4, static_cast<std::uint32_t>(data.size()));
    for (int i = 0; i < 256; ++i)
        PutLe32(stream, 8 + 4 * i, frequencies[i]);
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
    if (stream.size() > UINT32_MAX) {
        strError = "The coded picture is too large for a projection file.";
        return false;
    }
    PutLe32(stream, 0, static_cast<std::uint32_t>(stream.size()));
    return true;
}

std::vector<std::uint8_t> MakeProjectionFile(const std::array<double, 6>& reference,
                                             std::span<const std::uint8_t> stream) {
    std::vector<std::uint8_t> file(CSiteProjection::kHeaderBytes, 0);
    static constexpr std::size_t kOffsets[6] = {14, 22, 46, 54, 38, 70};
    for (int i = 0; i < 6; ++i) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(reference[i]);
        for (int b = 0; b < 8; ++b)
            file[kOffsets[i] + b] = static_cast<std::uint8_t>(bits >> (8 * b));
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

} // namespace wabrin
