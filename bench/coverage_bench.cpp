// Coverage maps: a full map of 2000 points on a 4000 x 3000 plan (cell 4, so 1000 x 750
// nodes; radius 200) beside the straightforward evaluation of every node against every
// point, adding and removing one point, and colouring a 1920 x 1080 view from the grid.
#include "coverage/ColourView.h"
#include "coverage/Grid.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace wabrin {
namespace {

constexpr int kPlanWidth = 4000;
constexpr int kPlanHeight = 3000;
constexpr int kCell = 4;
constexpr int kRadius = 200;
constexpr int kPoints = 2000;

std::vector<GridSample> Samples(int n, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::vector<GridSample> samples;
    for (int k = 0; k < n; ++k)
        samples.push_back({static_cast<int>(random() % kPlanWidth),
                           static_cast<int>(random() % kPlanHeight),
                           -95 + static_cast<double>(random() % 1041) / 16.0});
    return samples;
}

const GridSize kSize = GridOnPlan(kPlanWidth, kPlanHeight, kCell);

void BM_FullMap(benchmark::State& state) {
    const std::vector<GridSample> samples = Samples(kPoints);
    CCoverageGrid grid(kSize, kRadius);
    for (auto _ : state) {
        grid.SetSamples(samples);
        benchmark::DoNotOptimize(grid.Values().data());
    }
    state.counters["nodes"] = static_cast<double>(kSize.columns) * kSize.rows;
}
BENCHMARK(BM_FullMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: each node visits every point, rejects it on the squared distance before
// any root, and averages the rest with the same weights; rows shared among the cores
// as the fast path shares them, points in flat arrays.
void BM_FullMapEveryNodeAgainstEveryPoint(benchmark::State& state) {
    const std::vector<GridSample> samples = Samples(kPoints);
    std::vector<int> xs, ys;
    std::vector<double> vs;
    for (const GridSample& s : samples) {
        xs.push_back(s.x);
        ys.push_back(s.y);
        vs.push_back(s.value);
    }
    std::vector<double> values(static_cast<std::size_t>(kSize.columns) * kSize.rows);
    const int r2 = kRadius * kRadius;
    auto rows = [&](int begin, int end) {
        for (int j = begin; j < end; ++j)
            for (int i = 0; i < kSize.columns; ++i) {
                double sumW = 0, sumWV = 0, exact = 0;
                int count = 0, exactCount = 0;
                const int nx = i * kCell, ny = j * kCell;
                for (std::size_t k = 0; k < xs.size(); ++k) {
                    const int dx = nx - xs[k], dy = ny - ys[k];
                    const int d2 = dx * dx + dy * dy;
                    if (d2 >= r2)
                        continue;
                    ++count;
                    if (d2 == 0) {
                        exact += vs[k];
                        ++exactCount;
                        continue;
                    }
                    const double d = std::sqrt(static_cast<double>(d2));
                    const double w = (kRadius - d) / (kRadius * d);
                    sumW += w * w;
                    sumWV += w * w * vs[k];
                }
                values[static_cast<std::size_t>(j) * kSize.columns + i] = exactCount
                                                                              ? exact / exactCount
                                                                          : count ? sumWV / sumW
                                                                                  : NAN;
            }
    };
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(rows, kSize.rows * t / threads, kSize.rows * (t + 1) / threads);
        rows(0, kSize.rows / threads);
        for (std::thread& w : workers)
            w.join();
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_FullMapEveryNodeAgainstEveryPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddOnePoint(benchmark::State& state) {
    CCoverageGrid grid(kSize, kRadius);
    grid.SetSamples(Samples(kPoints));
    const std::vector<GridSample> more = Samples(4096, 2);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.AddSample(more[k++ % more.size()]));
    }
}
BENCHMARK(BM_AddOnePoint)->Unit(benchmark::kMicrosecond);

void BM_RemoveOnePoint(benchmark::State& state) {
    CCoverageGrid grid(kSize, kRadius);
    grid.SetSamples(Samples(kPoints));
    int id = 0;
    for (auto _ : state) {
        grid.RemoveSample(id++ % kPoints);
        state.PauseTiming();
        if (id % kPoints == 0)
            grid.SetSamples(Samples(kPoints));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveOnePoint)->Unit(benchmark::kMicrosecond);

// range(0): plan pixels per view pixel, in hundredths (100 = 1:1, 208 = the whole plan).
void BM_ColourView1920x1080(benchmark::State& state) {
    CCoverageGrid grid(kSize, kRadius);
    grid.SetSamples(Samples(kPoints));
    const CColourScale scale;
    std::vector<std::uint32_t> pixels(1920 * 1080);
    const ViewWindow view{500, 500, static_cast<double>(state.range(0)) / 100.0, 1920, 1080};
    for (auto _ : state) {
        ColourView(grid.Values(), grid.Size(), scale, view, pixels.data(), 1920);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ColourView1920x1080)->Arg(100)->Arg(208)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wabrin

BENCHMARK_MAIN();
