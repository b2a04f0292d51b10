// Decoding projection pictures: the fast decoder against the bit-by-bit walk, memcpy and
// zlib's Huffman-only inflate, on a 4000 x 3000 24-bit floor plan (36 MB decoded) and on
// random bytes; and the whole load of that plan with the reading of its picture.
#include "bitmap/BitmapFile.h"
#include "bitmap/Picture.h"
#include "plan/Compression.h"
#include "plan/Encoder.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"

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

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// An office floor: walls, rooms with doors and swing arcs, furniture outlines, a few
// tinted rooms, grey hatching and text-like labels on white.
std::vector<std::uint32_t> FloorPlan() {
    std::mt19937 random(42);
    std::vector<std::uint32_t> px(std::size_t(kWidth) * kHeight, 0xFFFFFFFFu);
    auto put = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            px[std::size_t(y) * kWidth + x] = c;
    };
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, c);
    };
    auto frame = [&](int x0, int y0, int x1, int y1, int t, std::uint32_t c) {
        fill(x0, y0, x1, y0 + t, c);
        fill(x0, y1 - t, x1, y1, c);
        fill(x0, y0, x0 + t, y1, c);
        fill(x1 - t, y0, x1, y1, c);
    };
    const std::uint32_t kWall = 0xFF000000u;
    frame(40, 40, kWidth - 40, kHeight - 40, 10, kWall);
    // Corridors split the floor into three bands of rooms.
    const int corridor[] = {1000, 2000};
    for (int band = 0; band < 3; ++band) {
        const int y0 = band == 0 ? 50 : corridor[band - 1] + 100;
        const int y1 = band == 2 ? kHeight - 50 : corridor[band];
        for (int x = 50; x < kWidth - 50;) {
            const int w = 300 + int(random() % 400);
            const int x1 = std::min(kWidth - 50, x + w);
            if (random() % 4 == 0)
                fill(x + 6, y0 + 6, x1 - 6, y1 - 6, 0xFFF0F4FFu);
            frame(x, y0, x1, y1, 6, kWall);
            // Door with its swing arc.
            const int dx = x + 40;
            const int dy = band == 0 ? y1 - 6 : y0;
            fill(dx, dy, dx + 90, dy + 6, 0xFFFFFFFFu);
            for (int a = 0; a < 90; ++a) {
                const double t = a * 3.14159 / 180;
                put(dx + int(90 * std::cos(t)), dy + (band == 0 ? -1 : 1) * int(90 * std::sin(t)),
                    0xFF606060u);
            }
            // Desks and a label.
            for (int d = 0; d < 3; ++d) {
                const int fx = x + 60 + d * 80;
                if (fx + 60 < x1 - 10)
                    frame(fx, y0 + 200, fx + 60, y0 + 240, 2, 0xFF404040u);
            }
            for (int c = 0; c < 10; ++c)
                for (int k = 0; k < 40; ++k)
                    if (random() % 3 == 0)
                        put(x + 60 + c * 9 + k % 6, (y0 + y1) / 2 + k / 6,
                            random() % 2 ? 0xFF202020u : 0xFF909090u);
            x = x1;
        }
    }
    // Hatched stair cores.
    for (int s = 0; s < 2; ++s)
        for (int y = corridor[s] + 10; y < corridor[s] + 90; ++y)
            for (int x = 1800; x < 2200; ++x)
                if ((x + y) % 12 == 0)
                    put(x, y, 0xFF808080u);
    return px;
}

struct Fixture {
    Bytes bitmap;
    Bytes stream;
    Bytes random;
    Bytes randomStream;
};

const Fixture& Data() {
    static const Fixture fixture = [] {
        Fixture f;
        const auto pixels = FloorPlan();
        f.bitmap = MakeBitmap24(kWidth, kHeight, pixels.data());
        std::string strError;
        EncodeStream(f.bitmap, f.stream, strError);
        std::mt19937 random(7);
        f.random.resize(f.bitmap.size());
        for (auto& b : f.random)
            b = static_cast<std::uint8_t>(random());
        EncodeStream(f.random, f.randomStream, strError);
        return f;
    }();
    return fixture;
}

void Decode(benchmark::State& state, const Bytes& stream, std::size_t nLength, bool bFast) {
    auto pDecoder = std::make_unique<CCompression>("", "");
    pDecoder->SetFrequencies(stream.data() + 8);
    pDecoder->BuildTree();
    constexpr std::size_t kChunk = 64 * 1024;
    Bytes out(nLength + 8 * kChunk + CCompression::kOutSlack);
    for (auto _ : state) {
        pDecoder->ResetDecoding();
        std::size_t n = 0;
        for (std::size_t pos = CCompression::kHeadBytes; pos < stream.size(); pos += kChunk) {
            const std::size_t k = std::min(kChunk, stream.size() - pos);
            n += bFast ? pDecoder->DecodeFast(stream.data() + pos, k, out.data() + n)
                       : pDecoder->DecodeReference(stream.data() + pos, k, out.data() + n);
        }
        if (n != nLength)
            state.SkipWithError("decoded length differs");
        benchmark::DoNotOptimize(out.data());
    }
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
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

#ifdef WABRIN_HAVE_ZLIB
void BM_PlanZlibHuffmanOnly(benchmark::State& state) {
    const Bytes& in = Data().bitmap;
    Bytes packed(compressBound(uLong(in.size())));
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_HUFFMAN_ONLY);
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
        inflateInit(&d);
        d.next_in = packed.data();
        d.avail_in = uInt(packed.size());
        d.next_out = out.data();
        d.avail_out = uInt(out.size());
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

// The collector's whole open: block file, decoding to the picture file, reading it back
// and turning it into pixels.
void BM_PlanLoadAndReadPicture(benchmark::State& state) {
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wabrin-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "plan.qpf").string();
    {
        const Bytes file = MakeProjectionFile({}, Data().stream);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    CSiteProjection projection;
    for (auto _ : state) {
        Bytes bytes;
        if (!projection.Load(path) || !projection.ReadPictureFile(bytes)) {
            state.SkipWithError("load failed");
            break;
        }
        const Result<Picture> picture = ReadPicture(bytes);
        if (!picture) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(picture->pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Data().bitmap.size()));
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_PlanFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanLoadAndReadPicture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
