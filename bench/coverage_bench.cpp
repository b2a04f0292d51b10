// Coverage maps: a full map of 2000 points on a 4000 x 3000 plan (cell 4, so 1000 x 750
// nodes; radius 200) beside the straightforward radius-limited map (each point adds to the
// nodes within its radius), the grid's memory per node, adding and removing one point,
// a comparison brought up to date after a point is added (the nodes near it compared again
// beside the whole comparison made again), and colouring a 1920 x 1080 view from the grid.
#include "coverage/ColourView.h"
#include "coverage/Grid.h"
#include "coverage/Significance.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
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

// Bytes the heap holds for the program.
std::size_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_FullMap(benchmark::State& state) {
    const std::vector<GridSample> samples = Samples(kPoints);
    const std::size_t heap0 = HeapBytes();
    CCoverageGrid grid(kSize, kRadius);
    grid.SetSamples(samples);
    const double nodes = static_cast<double>(kSize.columns) * kSize.rows;
    // What the grid keeps once computed: its values, the weight table, the samples.
    state.counters["grid_bytes_per_node"] = static_cast<double>(HeapBytes() - heap0) / nodes;
    for (auto _ : state) {
        grid.SetSamples(samples);
        benchmark::DoNotOptimize(grid.Values().data());
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_FullMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the straightforward radius-limited map. Each point adds its weight to the
// sums of the nodes within its radius (the square around it, rejected on the squared
// distance, the weight from a root), in full-size arrays of sums; then every node's value.
// Rows shared among the cores as the fast path shares them, each core going through every
// point for its rows.
void BM_FullMapEachPointAddsToItsNodes(benchmark::State& state) {
    const std::vector<GridSample> samples = Samples(kPoints);
    const std::size_t n = static_cast<std::size_t>(kSize.columns) * kSize.rows;
    std::vector<double> values(n);
    const int r2 = kRadius * kRadius;
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (auto _ : state) {
        std::vector<double> sumW(n), sumWV(n), exact(n);
        std::vector<int> exactCount(n);
        auto rows = [&](int begin, int end) {
            for (const GridSample& s : samples) {
                const int j0 = std::max(begin, (s.y - kRadius) / kCell);
                const int j1 = std::min(end - 1, (s.y + kRadius) / kCell);
                const int i0 = std::max(0, (s.x - kRadius) / kCell);
                const int i1 = std::min(kSize.columns - 1, (s.x + kRadius) / kCell);
                for (int j = j0; j <= j1; ++j)
                    for (int i = i0; i <= i1; ++i) {
                        const int dx = i * kCell - s.x, dy = j * kCell - s.y;
                        const int d2 = dx * dx + dy * dy;
                        if (d2 >= r2)
                            continue;
                        const std::size_t k = static_cast<std::size_t>(j) * kSize.columns + i;
                        if (d2 == 0) {
                            exact[k] += s.value;
                            ++exactCount[k];
                            continue;
                        }
                        const double d = std::sqrt(static_cast<double>(d2));
                        const double w = (kRadius - d) / (kRadius * d);
                        sumW[k] += w * w;
                        sumWV[k] += w * w * s.value;
                    }
            }
            for (std::size_t k = static_cast<std::size_t>(begin) * kSize.columns;
                 k < static_cast<std::size_t>(end) * kSize.columns; ++k)
                values[k] = exactCount[k] ? exact[k] / exactCount[k]
                            : sumW[k] > 0 ? sumWV[k] / sumW[k]
                                          : NAN;
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(rows, kSize.rows * t / threads, kSize.rows * (t + 1) / threads);
        rows(0, kSize.rows / threads);
        for (std::thread& w : workers)
            w.join();
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_FullMapEachPointAddsToItsNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// A point stored during Compare With: range(0) 0 the comparison updated near the point
// (UpdateComparison over NodesNear), 1 the whole comparison made again (CompareGrids), as
// the collector did before. Both surveys of 2000 points, each with a standard error.
void BM_PointAddedDuringComparison(benchmark::State& state) {
    const bool bWhole = state.range(0) != 0;
    const auto pointsOf = [](const std::vector<GridSample>& samples) {
        std::vector<PointSample> points;
        for (std::size_t k = 0; k < samples.size(); ++k) {
            PointSample p{samples[k].x, samples[k].y, samples[k].value};
            p.standardError = 0.5 + static_cast<double>(k % 7) * 0.25;
            points.push_back(p);
        }
        return points;
    };
    const std::vector<GridSample> afterSamples = Samples(kPoints),
                                  beforeSamples = Samples(kPoints, 3);
    std::vector<PointSample> after = pointsOf(afterSamples);
    const std::vector<PointSample> before = pointsOf(beforeSamples);
    CCoverageGrid afterGrid(kSize, kRadius), beforeGrid(kSize, kRadius);
    afterGrid.SetSamples(afterSamples);
    beforeGrid.SetSamples(beforeSamples);
    GridComparison c = CompareGrids(afterGrid, after, beforeGrid, before, {});
    const std::vector<PointSample> more = pointsOf(Samples(4096, 2));
    std::size_t k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const PointSample& p = more[k++ % more.size()];
        after.push_back(p);
        afterGrid.AddSample({p.x, p.y, *p.value});
        state.ResumeTiming();
        if (bWhole)
            c = CompareGrids(afterGrid, after, beforeGrid, before, {});
        else
            UpdateComparison(c, afterGrid, after, beforeGrid, {}, NodesNear(afterGrid, p.x, p.y));
        benchmark::DoNotOptimize(c.summary.median);
    }
}
BENCHMARK(BM_PointAddedDuringComparison)
    ->ArgName("whole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
