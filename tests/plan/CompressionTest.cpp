/*
 * Exercises CCompression on streams made by MakeStream: a 1032-byte head with the whole stream
 * size, the output length L and 256 frequencies, followed by the coded bits. Most checks run both
 * the reference decoder and the fast decoder on the same input and require identical results.
 * Further tests pin down how the tree breaks ties and wraps 32-bit weights, show that a new decode
 * starts at the root, and show that the fast decoder carries an open code from one call to the
 * next. The last test round-trips data through EncodeStream.
 */
#include "plan/Compression.h"
#include "PlanTestSupport.h"
#include "bitmap/BitmapFile.h"
#include "plan/Encoder.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace wabrin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::MakeStream;

// Uses a fresh decoder on each call, so no tree or open code is carried over. A failed decode is
// recorded as a test failure, and *pDecoded is written only on success.
Bytes Decode(const Bytes& stream, bool bReference, std::uint32_t* pDecoded = nullptr) {
    auto pDecoder = std::make_unique<CCompression>("", "");
    Bytes out;
    const Result<std::uint32_t> result = pDecoder->DecompressBytes(stream, out, bReference);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().Text());
    if (pDecoded && result.ok())
        *pDecoded = result.value();
    return out;
}

// Builds a 256-entry table that is zero except for the listed symbols.
std::vector<std::uint32_t> Frequencies(std::initializer_list<std::pair<int, std::uint32_t>> list) {
    std::vector<std::uint32_t> freq(256, 0);
    for (auto [symbol, weight] : list)
        freq[symbol] = weight;
    return freq;
}

// Each case runs through both decoders and must give the same bytes and the same count. With
// 0x41:3 and 0x42:1, 0x41 codes as 0 and 0x42 as 10, and bits are read from the low end of each
// byte. For example, 0x08 gives 0,0,0,1,0,0,0,0, which decodes as AAA B AAA: seven symbols, even
// when L is only 4. With 0x80 and L = 10, seven A's are followed by an open 1, and three 0xFF fill
// bytes make up L. The count excludes fill bytes.
TEST(Compression, GoldenStreamsDecodeToTheirBytes) {
    struct Case {
        const char* name;
        Bytes stream;
        Bytes expected;
        std::uint32_t decoded;
    } cases[] = {
        {"equal frequencies: bit-reversed bytes",
         MakeStream(3, {}, {0x01, 0x80, 0x82}),
         {0x80, 0x01, 0x41},
         3},
        {"equal positive frequencies",
         MakeStream(3, std::vector<std::uint32_t>(256, 9), {0x01, 0x80, 0x82}),
         {0x80, 0x01, 0x41},
         3},
        {"leftover bits complete codes and nothing is cut",
         MakeStream(4, Frequencies({{0x41, 3}, {0x42, 1}}), {0x08}),
         {0x41, 0x41, 0x41, 0x42, 0x41, 0x41, 0x41},
         7},
        {"an empty coded part gives L bytes of 0xFF", MakeStream(5, {}, {}), Bytes(5, 0xFF), 0},
        {"fewer symbols than L are filled with 0xFF",
         MakeStream(6, Frequencies({{0x41, 3}, {0x42, 1}}), {0x08}),
         {0x41, 0x41, 0x41, 0x42, 0x41, 0x41, 0x41},
         7},
        {"fill after an open code",
         MakeStream(10, Frequencies({{0x41, 3}, {0x42, 1}}), {0x80}),
         {0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xFF, 0xFF, 0xFF},
         7},
        {"a code across bytes",
         MakeStream(0, Frequencies({{0x41, 3}, {0x42, 1}}), {0x80, 0x00}),
         {0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x42, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41},
         15},
    };
    for (const Case& c : cases) {
        for (bool bReference : {true, false}) {
            std::uint32_t nDecoded = 0;
            EXPECT_EQ(Decode(c.stream, bReference, &nDecoded), c.expected) << c.name;
            EXPECT_EQ(nDecoded, c.decoded) << c.name;
        }
    }
}

// 256 leaves need 255 merges, so internal nodes are numbered 256 to 510 and 510 is the root.
TEST(Compression, TreeFollowsTheTieBreaksAndWrapsItsWeights) {
    auto pTree = std::make_unique<CCompression>("", "");
    const auto freq = Frequencies({{0x41, 3}, {0x42, 1}});
    pTree->SetFrequencies(freq.data());
    pTree->BuildTree();
    const CNode& root = pTree->Node(510);
    EXPECT_EQ(pTree->Root(), 510);
    EXPECT_EQ(root.m_nParent, -1);
    EXPECT_EQ(root.m_nLeft, 0x41);
    const CNode& x = pTree->Node(root.m_nRight);
    EXPECT_EQ(x.m_nLeft, 0x42); // the leaf has the smaller index than the zero subtree
    EXPECT_EQ(pTree->Node(0x42).m_nParent, root.m_nRight);
    EXPECT_EQ(x.m_nWeight, 1u);
    EXPECT_EQ(pTree->Weight(510), 4u);
    // Zero leaves merge first, in index order: leaves 0 and 1 make node 256.
    EXPECT_EQ(pTree->Node(256).m_nLeft, 0);
    EXPECT_EQ(pTree->Node(256).m_nRight, 1);
    EXPECT_EQ(pTree->Node(0).m_bLeaf, 1);
    EXPECT_EQ(pTree->Node(0xC3).m_symbol, 0xC3);

    // 0xFFFFFFFF + 16 wraps to 15, and the root weighs 0xFFFFFFFF + 15 = 14.
    const auto wrapping = Frequencies({{1, 0xFFFFFFFFu}, {2, 0xFFFFFFFFu}, {3, 16}});
    pTree->SetFrequencies(wrapping.data());
    pTree->BuildTree();
    const CNode& top = pTree->Node(510);
    EXPECT_EQ(top.m_nLeft, 2);
    const CNode& q = pTree->Node(top.m_nRight);
    EXPECT_EQ(q.m_nLeft, 1);
    EXPECT_EQ(q.m_nWeight, 15u);
    // Weight(510) and the root's own m_nWeight must agree on the wrapped sum.
    EXPECT_EQ(pTree->Weight(510), 14u);
    EXPECT_EQ(top.m_nWeight, 14u);
}

// Random bits decoded over a tree whose weights wrap: the two decoders must agree, and at least
// one symbol must come out.
TEST(Compression, WrappedWeightsStillDecodeWhatTheirTreeCodes) {
    const auto freq = Frequencies({{1, 0xFFFFFFFFu}, {2, 0xFFFFFFFFu}, {3, 16}, {4, 7}});
    std::mt19937 random(5);
    Bytes coded(300);
    for (auto& b : coded)
        b = static_cast<std::uint8_t>(random());
    const Bytes stream = MakeStream(0, freq, coded);
    EXPECT_EQ(Decode(stream, false), Decode(stream, true));
    EXPECT_FALSE(Decode(stream, true).empty());
}

// The same decoder object is used twice. The first stream ends inside the code of 0x42. If the
// second decode continued that code, 0x00 would give B followed by seven A's. Eight A's show that
// it restarted at the root, and also that out holds only the second result.
TEST(Compression, ASecondDecodeStartsFromTheRoot) {
    auto pDecoder = std::make_unique<CCompression>("", "");
    const auto freq = Frequencies({{0x41, 3}, {0x42, 1}});
    for (bool bReference : {true, false}) {
        Bytes out;
        // 0x80 ends on a 1 bit: the code of 0x42 is left open.
        ASSERT_TRUE(pDecoder->DecompressBytes(MakeStream(0, freq, {0x80}), out, bReference).ok());
        ASSERT_TRUE(pDecoder->DecompressBytes(MakeStream(0, freq, {0x00}), out, bReference).ok());
        EXPECT_EQ(out, Bytes(8, 0x41));
    }
}

// A head one byte short, and an output length one past kMaxPictureBytes, are both refused, and out
// is left empty.
TEST(Compression, RefusesAShortHeadAndAPictureBeyondTheCeiling) {
    auto pDecoder = std::make_unique<CCompression>("", "");
    Bytes out;
    Bytes shortHead = MakeStream(100, {}, {});
    shortHead.pop_back();
    Result<std::uint32_t> result = pDecoder->DecompressBytes(shortHead, out);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().Text().find("shorter than its head"), std::string::npos);
    EXPECT_TRUE(out.empty());

    result = pDecoder->DecompressBytes(MakeStream(CCompression::kMaxPictureBytes + 1, {}, {}), out);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().Text().find("536870912"), std::string::npos);
    EXPECT_TRUE(out.empty());
}

// Frequency tables that give short, mixed and very long codes, and wrapping sums.
std::vector<std::vector<std::uint32_t>> FrequencyTables(std::mt19937& random) {
    std::vector<std::vector<std::uint32_t>> tables;
    tables.push_back(std::vector<std::uint32_t>(256, 0));
    std::vector<std::uint32_t> uniform(256);
    for (auto& f : uniform)
        f = 1000 + random() % 50;
    tables.push_back(uniform);
    std::vector<std::uint32_t> geometric(256, 0);
    for (int i = 0; i < 32; ++i)
        geometric[(i * 37) % 256] = 1u << i; // codes up to about 40 bits
    tables.push_back(geometric);
    std::vector<std::uint32_t> fibonacci(256, 1);
    std::uint32_t a = 1, b = 1;
    for (int i = 0; i < 256; ++i) {
        fibonacci[i] = a; // wraps past 2^32
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    tables.push_back(fibonacci);
    tables.push_back(Frequencies({{0xFF, 1000000}, {0x00, 3000}, {0x80, 200}, {0x40, 100}}));
    for (int t = 0; t < 4; ++t) {
        std::vector<std::uint32_t> wild(256);
        for (auto& f : wild)
            f = random() % 4 == 0 ? static_cast<std::uint32_t>(random()) : random() % 100;
        tables.push_back(wild);
    }
    return tables;
}

TEST(Compression, FastDecoderMatchesTheWalkOnRandomStreams) {
    std::mt19937 random(1);
    for (const auto& freq : FrequencyTables(random)) {
        // Sizes cover an empty input, sizes around one byte, and large inputs. L = 3 * size. Runs
        // of 0x00 or 0xFF bytes push the decoders down long codes.
        for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 63u, 1000u, 70000u, 140000u}) {
            Bytes coded(size);
            const int zeros = random() % 3; // plain noise, or long runs of 0 or 1 bits
            for (auto& b : coded)
                b = zeros == 0 ? static_cast<std::uint8_t>(random())
                               : (random() % 50 ? (zeros == 1 ? 0x00 : 0xFF)
                                                : static_cast<std::uint8_t>(random()));
            const Bytes stream = MakeStream(static_cast<std::uint32_t>(size * 3), freq, coded);
            ASSERT_EQ(Decode(stream, false), Decode(stream, true)) << "size " << size;
        }
    }
}

TEST(Compression, FastDecoderCarriesAnOpenCodeFromCallToCall) {
    std::mt19937 random(2);
    for (const auto& freq : FrequencyTables(random)) {
        Bytes coded(80000);
        for (auto& b : coded)
            b = static_cast<std::uint8_t>(random() % 4 ? 0 : random());
        auto pReference = std::make_unique<CCompression>("", "");
        auto pFast = std::make_unique<CCompression>("", "");
        for (CCompression* p : {pReference.get(), pFast.get()}) {
            p->SetFrequencies(freq.data());
            p->BuildTree();
        }
        // Each coded bit yields at most one symbol, so 8 bytes per coded byte, plus kOutSlack,
        // bound the output. The vector is then cut back to the count returned.
        Bytes expected(8 * coded.size() + CCompression::kOutSlack);
        expected.resize(pReference->DecodeReference(coded.data(), coded.size(), expected.data()));
        Bytes got;
        for (std::size_t pos = 0; pos < coded.size();) {
            // Small pieces run as one lane, large ones in four, each starting mid-code.
            const std::size_t piece = random() % 4 ? 1 + random() % 40 : 8192 + random() % 12000;
            const std::size_t n = std::min<std::size_t>(piece, coded.size() - pos);
            const std::size_t at = got.size();
            got.resize(at + 8 * n + CCompression::kOutSlack);
            got.resize(at + pFast->DecodeFast(coded.data() + pos, n, got.data() + at));
            pos += n;
        }
        EXPECT_EQ(got, expected);
    }
}

// Round-trips a synthetic floor-plan bitmap, mostly small noise values, an empty input, a single
// byte and a run of 1000 equal bytes. Each must decode exactly, with a count equal to the input
// size.
TEST(Compression, EncodedPicturesDecodeBackExactlyByBothDecoders) {
    const auto pixels = test::FloorPlanPixels(301, 207, 3);
    const Bytes bitmap = MakeBitmap24(301, 207, pixels.data());
    std::mt19937 random(4);
    Bytes noise(20000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random() % 7 ? random() % 16 : random());
    for (const Bytes& data : {bitmap, noise, Bytes{}, Bytes{7}, Bytes(1000, 0x55)}) {
        Result<Bytes> coded = EncodeStream(data);
        ASSERT_TRUE(coded) << coded.error().Text();
        const Bytes& stream = coded.value();
        // The low three bytes of the head's size field must equal the length of the whole stream.
        EXPECT_EQ(stream[0] | stream[1] << 8 | stream[2] << 16, int(stream.size()));
        std::uint32_t nDecoded = 0;
        EXPECT_EQ(Decode(stream, false, &nDecoded), data);
        EXPECT_EQ(nDecoded, data.size());
        EXPECT_EQ(Decode(stream, true), data);
    }
}

} // namespace
} // namespace wabrin
