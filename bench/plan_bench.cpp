// Decoding projection pictures: the fast decoder against the bit-by-bit walk, memcpy and
// zlib's Huffman-only raw inflate (no adler32 checksum, as our stream has none), on a
// 4000 x 3000 24-bit floor plan (36 MB decoded) and on random bytes. The whole open of a
// projection is in ui_projection_bench.
#include "FloorPlan.h"
#include "bitmap/BitmapFile.h"
#include "bitmap/Picture.h"
#include "plan/Compression.h"
#include "plan/Encoder.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>
#ifdef WABRIN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

using namespace wabrin;
using Bytes = std::vector<std::uint8_t>;

// At 3 bytes per pixel, 4000 x 3000 is 36,000,000 bytes of pixel data.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The floor plan's 24-bit bitmap and its encoded stream, plus random bytes of the same size and
// their stream, for a case that does not compress.
struct Fixture {
    Bytes bitmap;
    Bytes stream;
    Bytes random;
    Bytes randomStream;
};

// Built once, on the first call, and shared by every benchmark. EncodeStream's result is unwrapped
// with value().
const Fixture& Data() {
    static const Fixture fixture = [] {
        Fixture f;
        const auto pixels = bench::FloorPlan(kWidth, kHeight);
        f.bitmap = MakeBitmap24(kWidth, kHeight, pixels.data());
        f.stream = EncodeStream(f.bitmap).value();
        std::mt19937 random(7);
        f.random.resize(f.bitmap.size());
        for (auto& b : f.random)
            b = static_cast<std::uint8_t>(random());
        f.randomStream = EncodeStream(f.random).value();
        return f;
    }();
    return fixture;
}

void Decode(benchmark::State& state, const Bytes& stream, std::size_t nLength, bool bFast) {
    // The frequencies are read from byte 8 of the stream, and the tree is built once, outside the
    // timed loop.
    auto pDecoder = std::make_unique<CCompression>("", "");
    pDecoder->SetFrequencies(stream.data() + 8);
    pDecoder->BuildTree();
    constexpr std::size_t kChunk = 64 * 1024;
    // The buffer has room well past nLength, so a decode may write beyond the decoded length
    // without overrunning it.
    Bytes out(nLength + 8 * kChunk + CCompression::kOutSlack);
    for (auto _ : state) {
        // Reset before each pass so every iteration decodes the stream from the start.
        pDecoder->ResetDecoding();
        std::size_t n = 0;
        // Feeds everything after the head in 64 KiB chunks, the last one shorter. For example, 200
        // KiB after the head goes in as 64, 64, 64 and 8 KiB.
        for (std::size_t pos = CCompression::kHeadBytes; pos < stream.size(); pos += kChunk) {
            const std::size_t k = std::min(kChunk, stream.size() - pos);
            n += bFast ? pDecoder->DecodeFast(stream.data() + pos, k, out.data() + n)
                       : pDecoder->DecodeReference(stream.data() + pos, k, out.data() + n);
        }
        if (n != nLength)
            state.SkipWithError("decoded length differs");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decoded bytes, so throughput can be compared directly with memcpy and inflate.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(nLength));
    state.counters["coded_MB"] = double(stream.size()) / 1e6;
}

void BM_PlanFast(benchmark::State& s) {
    Decode(s, Data().stream, Data().bitmap.size(), true);
}
void BM_PlanReference(benchmark::State& s) {
    Decode(s, Data().stream, Data().bitmap.size(), false);
}
void BM_RandomFast(benchmark::State& s) {
    Decode(s, Data().randomStream, Data().random.size(), true);
}
void BM_RandomReference(benchmark::State& s) {
    Decode(s, Data().randomStream, Data().random.size(), false);
}

void BM_PlanMemcpy(benchmark::State& state) {
    const Bytes& in = Data().bitmap;
    Bytes out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        // Keeps the copy into out from being treated as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

#ifdef WABRIN_HAVE_ZLIB
// Compresses once, outside the timing, as a raw Huffman-only deflate; only the inflate is timed.
void BM_PlanZlibHuffmanOnly(benchmark::State& state) {
    const Bytes& in = Data().bitmap;
    Bytes packed(compressBound(uLong(in.size())));
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY); // raw: no adler32
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    Bytes out(in.size());
    for (auto _ : state) {
        z_stream d{};
        inflateInit2(&d, -15);
        d.next_in = packed.data();
        d.avail_in = uInt(packed.size());
        d.next_out = out.data();
        d.avail_out = uInt(out.size());
        // The output must end the stream and have exactly the bitmap's length.
        if (inflate(&d, Z_FINISH) != Z_STREAM_END || d.total_out != in.size())
            state.SkipWithError("inflate failed");
        inflateEnd(&d);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
    state.counters["coded_MB"] = double(packed.size()) / 1e6;
}
BENCHMARK(BM_PlanZlibHuffmanOnly)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_PlanFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomReference)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
