// Turning a captured screen (top-down 32-bit pixels) into the packed 24-bit bitmap and
// writing it: our row-at-a-time conversion beside a straightforward per-byte one.
#include "bitmap/BitmapFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using wabrin::PackedBitmap;

// Fills w*h*4 bytes with the low 8 bits of i*7, a fixed pattern, so both conversions in each pair
// start from the same input on every run.
std::vector<std::uint8_t> Screen(int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    return pixels;
}

// The straightforward way: grow the block byte by byte, locating every pixel afresh.
PackedBitmap Straightforward(const std::uint8_t* pPixels, int w, int h) {
    // The first 40 bytes are zeroed and kept for the info header that StoreInfoHeader writes in
    // place; pixel rows are then appended after them.
    PackedBitmap packed(40, 0);
    wabrin::BitmapInfoHeader header;
    header.biWidth = w;
    header.biHeight = h;
    header.biSizeImage = static_cast<std::uint32_t>(wabrin::RowBytes(24, w) * h);
    wabrin::StoreInfoHeader(header, packed.data());
    // Rows are taken last to first, so the top-down screen is stored bottom row first.
    for (int y = h - 1; y >= 0; --y) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k, ++n)
                packed.push_back(pPixels[(static_cast<std::size_t>(y) * w + x) * 4 + k]);
        // Pads each row to a multiple of 4 bytes: at width 241, 723 bytes get one zero and become
        // 724.
        for (; n % 4 != 0; ++n)
            packed.push_back(0);
    }
    return packed;
}

void BM_MakePackedBitmap(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto pixels = Screen(w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(wabrin::MakePackedBitmap(pixels.data(), w, h, w * 4));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
}
// The width 241 makes 723-byte rows, so row padding is exercised as well as the plain 1024 case.
BENCHMARK(BM_MakePackedBitmap)->Args({1024, 768})->Args({241, 300});

void BM_MakePackedBitmapStraightforward(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto pixels = Screen(w, h);
    for (auto _ : state)
        benchmark::DoNotOptimize(Straightforward(pixels.data(), w, h));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));
}
BENCHMARK(BM_MakePackedBitmapStraightforward)->Args({1024, 768})->Args({241, 300});

void BM_WriteBitmapFile(benchmark::State& state) {
    const auto pixels = Screen(1024, 768);
    const auto packed = wabrin::MakePackedBitmap(pixels.data(), 1024, 768, 1024 * 4);
    const auto path = (std::filesystem::temp_directory_path() / "wabrin-bench-shot.bmp").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(wabrin::WriteBitmapFile(&*packed, path));
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packed->size()));
}
BENCHMARK(BM_WriteBitmapFile);

} // namespace

BENCHMARK_MAIN();
