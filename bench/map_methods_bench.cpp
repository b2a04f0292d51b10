// The map's methods measured. First (unless --timings-only) the figures on three simulated
// sites with seeded walks of one point per 10 and per 25 m²: the RMSE against the truth of
// the peak map for every method and for auto (the method with the lowest leave-one-out
// RMSE on the walk itself), how many nodes lie within twice their uncertainty, and how
// many points a walk guided by "measure here next" needs to reach the map of a regular
// walk. Then the times: every method and auto on 2000 points and 1000 x 750 nodes beside
// today's local Shepard grid, one point added in place, and "measure here next".
// --timings-only skips the figures, --no-guided-walks the guided walks (the slowest part).
// Beside the methods, the oracle: what a map could reach with everything the simulation
// knows and no surveyor does (see OracleMap).
#include "MapSites.h"

#include "coverage/DenseSolve.h"
#include "coverage/Grid.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace wabrin::bench {
namespace {

constexpr int kSeeds = 5;
constexpr std::size_t kMethodCount = std::size(kMapMethods);

struct Figures {
    double rmse[kMethodCount] = {}; // per method, with the plan's walls
    double modelWithoutWalls = 0;   // the model method without the plan
    double autoRmse = 0;
    double oracleRmse = 0;
    int picks[kMethodCount] = {};
    double within = 0; // auto's nodes within 2 sigma, percent
};

std::vector<GridSample> Walk(const MapSite& site, double m2PerPoint, std::uint64_t seed) {
    return WalkSamples(site.field, JitteredWalk(kFloor, m2PerPoint, seed), SweptChannels(),
                       kRecords, seed * 7919 + 1);
}

double FloorRmse(const MapSite& site, const std::vector<double>& values) {
    return CompareWithTruth(values, OnFloor(site.truth, site.field.Model().metresPerPixel),
                            kDefaultAgreeDbm)
        .rmseDb;
}

// The site's peak without shadowing on the grid and the options its truth was taken with.
struct Trend {
    CSiteField field;
    std::vector<double> grid;
};

TruthOptions PeakTruth() {
    TruthOptions o;
    o.swept = SweptChannels();
    o.recordsPerChannel = kRecords;
    return o;
}

Trend TrendOf(const MapSite& site) {
    SiteModel model = site.field.Model();
    model.propagation.shadowSigmaDb = 0;
    CSiteField field(model);
    std::vector<double> grid = TruthGrid(
        field, MapGrid(), PeakTruth(), std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    return {std::move(field), std::move(grid)};
}

// The best map a walk allows, for a bound on every method: the site's field without
// shadowing (known here, never to a surveyor) plus the shadowing estimated from the walk
// by simple kriging with the truth's own covariance (its variance on the floor and the
// site's correlation distance) and the samples' own noise as the nugget. For a Gaussian
// residual this is the least-squares estimate from those samples; a method that sees only
// the walk knows less. Only on the nodes where `mask` has a value.
std::vector<double> OracleMap(const MapSite& site, const Trend& trend,
                              const std::vector<GridSample>& samples,
                              const std::vector<double>& mask) {
    const double perPixel = site.field.Model().metresPerPixel;
    const double range = site.field.Model().propagation.shadowCorrelationM;
    const GridSize g = MapGrid();
    const std::vector<double> floor = OnFloor(site.truth, perPixel);
    // The residual's mean and variance over the floor, the samples' bias and noise.
    double sum = 0, sum2 = 0;
    int n = 0;
    for (std::size_t k = 0; k < floor.size(); ++k)
        if (!std::isnan(floor[k])) {
            const double r = floor[k] - trend.grid[k];
            sum += r;
            sum2 += r * r;
            ++n;
        }
    const double mean = sum / n, sill = std::max(sum2 / n - mean * mean, 1e-6);
    const int m = static_cast<int>(samples.size());
    const TruthOptions o = PeakTruth();
    std::vector<double> residual(m), noise(m);
    double bias = 0;
    for (int i = 0; i < m; ++i) {
        const double x = samples[i].x * perPixel, y = samples[i].y * perPixel;
        noise[i] = samples[i].value - TruthAt(site.field, x, y, o);
        bias += noise[i] / m;
        residual[i] = samples[i].value - TruthAt(trend.field, x, y, o) - mean;
    }
    double nugget = 0;
    for (int i = 0; i < m; ++i) {
        residual[i] -= bias;
        nugget += (noise[i] - bias) * (noise[i] - bias) / m;
    }
    auto covariance = [&](double dx, double dy) {
        return sill * std::exp(-std::hypot(dx, dy) * perPixel / range);
    };
    std::vector<double> a(static_cast<std::size_t>(m) * m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            a[static_cast<std::size_t>(i) * m + j] =
                covariance(samples[i].x - samples[j].x, samples[i].y - samples[j].y) +
                (i == j ? nugget : 0);
    CLuFactors lu;
    std::vector<double> out(mask.size(), kNoValue);
    if (!lu.Factor(a, m))
        return out;
    std::vector<double> weights = residual; // C^-1 r: the estimate is c(x) . C^-1 r
    lu.Solve(weights.data());
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.columns; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * g.columns + i;
            if (std::isnan(mask[k]))
                continue;
            double estimate = 0;
            for (int s = 0; s < m; ++s)
                estimate += weights[s] *
                            covariance(i * g.cell - samples[s].x, j * g.cell - samples[s].y);
            out[k] = trend.grid[k] + mean + estimate;
        }
    return out;
}

Figures Measure(const MapSite& site, const Trend& trend, double m2PerPoint) {
    Figures f;
    const std::vector<double> floor = OnFloor(site.truth, site.field.Model().metresPerPixel);
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const std::vector<GridSample> samples = Walk(site, m2PerPoint, seed);
        for (MapMethod m : kMapMethods) {
            CMapModel model(MapGrid(), kRadius, {m, false});
            model.SetWalls(site.pWalls);
            model.SetSamples(samples);
            f.rmse[static_cast<int>(m)] += FloorRmse(site, model.Values()) / kSeeds;
        }
        CMapModel alone(MapGrid(), kRadius, {MapMethod::Model, false});
        alone.SetSamples(samples);
        f.modelWithoutWalls += FloorRmse(site, alone.Values()) / kSeeds;
        CMapModel model(MapGrid(), kRadius, {std::nullopt, true});
        model.SetWalls(site.pWalls);
        model.SetSamples(samples);
        f.autoRmse += FloorRmse(site, model.Values()) / kSeeds;
        f.oracleRmse += FloorRmse(site, OracleMap(site, trend, samples, model.Values())) / kSeeds;
        ++f.picks[static_cast<int>(model.Method())];
        f.within += WithinTwoSigmaPercent(model.Values(), floor, model.Uncertainty()) / kSeeds;
    }
    return f;
}

// Points a walk guided by "measure here next" needs, from a sparse walk (one point per
// 50 m²), to reach the RMSE of the regular walk of one point per 10 m²; 0 when it does
// not within three times as many.
int GuidedPoints(const MapSite& site, double target, std::uint64_t seed, double* reached) {
    std::vector<GridSample> samples = Walk(site, 50, seed);
    const std::size_t regular = JitteredWalk(kFloor, 10, seed).size();
    CSimRandom random(seed * 104729 + 3);
    const double perPixel = site.field.Model().metresPerPixel;
    const std::vector<std::uint32_t> swept = SweptChannels();
    for (;;) {
        CMapModel model(MapGrid(), kRadius, {std::nullopt, false});
        model.SetWalls(site.pWalls);
        model.SetSamples(samples);
        *reached = FloorRmse(site, model.Values());
        if (*reached <= target)
            return static_cast<int>(samples.size());
        if (samples.size() >= 3 * regular)
            return 0;
        const std::optional<GridSample> next = model.NextPoint();
        if (!next)
            return 0;
        samples.push_back({next->x, next->y,
                           SweepPeak(site.field, next->x * perPixel, next->y * perPixel, swept,
                                     kRecords, random)});
    }
}

void PrintFigures(bool bGuided) {
    const MapSite sites[] = {LoadSite("sample floor", "sample-site.json"),
                             LoadSite("open-plan office", "open-office-site.json"),
                             LoadSite("concrete building", "concrete-site.json")};
    std::printf("RMSE of the peak map against the truth on the floor, dB (mean of %d seeded "
                "walks), radius 5 m\n",
                kSeeds);
    std::printf("%-18s %-9s %8s %9s %8s %8s %8s %8s %8s  %-14s %s\n", "site", "walk", "shepard",
                "quadratic", "kriging", "model", "no walls", "auto", "oracle", "auto picked",
                "within 2 sigma");
    for (const MapSite& site : sites) {
        const Trend trend = TrendOf(site);
        for (double density : {10.0, 25.0}) {
            const Figures f = Measure(site, trend, density);
            char walk[32], picked[32];
            std::snprintf(walk, sizeof walk, "1/%g m2", density);
            std::snprintf(picked, sizeof picked, "S%d Q%d K%d M%d", f.picks[0], f.picks[1],
                          f.picks[2], f.picks[3]);
            std::printf("%-18s %-9s %8.2f %9.2f %8.2f %8.2f %8.2f %8.2f %8.2f  %-14s %.1f %%\n",
                        site.name.c_str(), walk, f.rmse[0], f.rmse[1], f.rmse[2], f.rmse[3],
                        f.modelWithoutWalls, f.autoRmse, f.oracleRmse, picked, f.within);
        }
    }
    if (!bGuided) {
        std::printf("\n");
        std::fflush(stdout);
        return;
    }
    std::printf("\nGuided walks (from 1 point per 50 m², adding the 'next' point) against the "
                "regular walk of 1 per 10 m², auto method\n");
    for (const MapSite& site : sites) {
        int guided = 0, regular = 0, reachedAll = 0;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            const std::vector<GridSample> walk = Walk(site, 10, seed);
            CMapModel model(MapGrid(), kRadius, {std::nullopt, false});
            model.SetWalls(site.pWalls);
            model.SetSamples(walk);
            const double target = FloorRmse(site, model.Values());
            double reached = 0;
            const int n = GuidedPoints(site, target, seed, &reached);
            if (n > 0) {
                guided += n;
                regular += static_cast<int>(walk.size());
                ++reachedAll;
            }
        }
        std::printf("%-18s reached in %d of %d walks; points: guided %d, regular %d (%.0f %% "
                    "fewer)\n",
                    site.name.c_str(), reachedAll, kSeeds, guided, regular,
                    regular ? 100.0 * (regular - guided) / regular : 0.0);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Timings on the plan of coverage_bench: 4000 x 3000 pixels, cell 4 (1000 x 750 nodes),
// radius 200, 2000 points; their values a smooth field (four sources, distance loss) with
// 2 dB of noise, so that the methods see a structure to fit.
constexpr int kBigWidth = 4000, kBigHeight = 3000, kBigCell = 4, kBigRadius = 200, kPoints = 2000;
const GridSize kBig = GridOnPlan(kBigWidth, kBigHeight, kBigCell);

std::vector<GridSample> FieldSamples(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 2);
    const double sources[][2] = {{800, 700}, {3000, 600}, {1500, 2300}, {3400, 2500}};
    std::vector<GridSample> samples;
    for (int k = 0; k < n; ++k) {
        const int x = static_cast<int>(random() % kBigWidth), y = static_cast<int>(random() % kBigHeight);
        double best = -200;
        for (const auto& s : sources) {
            const double d = std::max(std::hypot(x - s[0], y - s[1]) * 0.02, 1.0);
            best = std::max(best, -40 - 30 * std::log10(d));
        }
        samples.push_back({x, y, best + noise(random)});
    }
    return samples;
}

void BM_TodaysShepardGrid(benchmark::State& state) {
    const std::vector<GridSample> samples = FieldSamples(kPoints, 1);
    CCoverageGrid grid(kBig, kBigRadius);
    for (auto _ : state) {
        grid.SetSamples(samples);
        benchmark::DoNotOptimize(grid.Values().data());
    }
}
BENCHMARK(BM_TodaysShepardGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model method on the same plan with walls drawn as rooms 500 pixels square, 9 pixels
// thick, a doorway of 60 pixels in each (range(0) 1), beside the same without walls (0):
// with walls the trend at every node steps along each source's path to count them.
void BM_ModelWithDrawnWalls(benchmark::State& state) {
    const std::vector<GridSample> samples = FieldSamples(kPoints, 1);
    std::shared_ptr<const CWallMap> pWalls;
    if (state.range(0) != 0) {
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(kBigWidth) * kBigHeight, 255);
        for (int y = 0; y < kBigHeight; ++y)
            for (int x = 0; x < kBigWidth; ++x)
                if ((x % 500 < 9 || y % 500 < 9) && !(x % 500 > 200 && x % 500 < 260) &&
                    !(y % 500 > 200 && y % 500 < 260))
                    grey[static_cast<std::size_t>(y) * kBigWidth + x] = 0;
        pWalls = std::make_shared<const CWallMap>(
            WallsOfPicture(kBigWidth, kBigHeight, grey, kThinnestWallPixels));
    }
    MapModelOptions options;
    options.method = MapMethod::Model;
    CMapModel model(kBig, kBigRadius, options);
    model.SetWalls(pWalls);
    for (auto _ : state) {
        model.SetSamples(samples);
        benchmark::DoNotOptimize(model.Values().data());
    }
    state.counters["sources"] = static_cast<double>(model.Trend().sources.size());
}
BENCHMARK(BM_ModelWithDrawnWalls)
    ->ArgName("walls")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// range(0): the method (0 shepard, 1 quadratic, 2 kriging, 3 model, 4 auto); range(1):
// uncertainty too.
constexpr int kAuto = static_cast<int>(kMethodCount);

void BM_Map(benchmark::State& state) {
    const std::vector<GridSample> samples = FieldSamples(kPoints, 1);
    MapModelOptions options;
    if (state.range(0) < kAuto)
        options.method = kMapMethods[state.range(0)];
    options.bUncertainty = state.range(1) != 0;
    CMapModel model(kBig, kBigRadius, options);
    for (auto _ : state) {
        model.SetSamples(samples);
        benchmark::DoNotOptimize(model.Values().data());
    }
    state.SetLabel(state.range(0) < kAuto ? MethodName(*options.method)
                                          : (std::string("auto: ") + MethodName(model.Method())));
}
BENCHMARK(BM_Map)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0}})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One point added to a map of 2000, in place (what the collector does per stored sweep).
void BM_AddOnePoint(benchmark::State& state) {
    MapModelOptions options;
    if (state.range(0) < kAuto)
        options.method = kMapMethods[state.range(0)];
    options.bUncertainty = state.range(1) != 0;
    CMapModel model(kBig, kBigRadius, options);
    model.SetSamples(FieldSamples(kPoints, 1));
    const std::vector<GridSample> more = FieldSamples(4096, 2);
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.AddSample(more[k++ % more.size()]));
    state.SetLabel(MethodName(model.Method()));
}
BENCHMARK(BM_AddOnePoint)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_NextPoint(benchmark::State& state) {
    CMapModel model(GridOnPlan(kPlanWidth, kPlanHeight, kCell), kRadius, {std::nullopt, false});
    std::vector<GridSample> samples;
    for (const GridSample& s : FieldSamples(60, 3))
        samples.push_back({s.x * kPlanWidth / kBigWidth, s.y * kPlanHeight / kBigHeight, s.value});
    model.SetSamples(samples);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.NextPoint());
}
BENCHMARK(BM_NextPoint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wabrin::bench

int main(int argc, char** argv) {
    bool bFigures = true, bGuided = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timings-only") == 0)
            bFigures = false;
        else if (std::strcmp(argv[i], "--no-guided-walks") == 0)
            bGuided = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (bFigures)
        wabrin::bench::PrintFigures(bGuided);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
