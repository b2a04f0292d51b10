// Survey data file: loading a large survey beside a plain block read of the same file,
// storing one sweep including the flush, and access by index over many points.
#include "BenchSurvey.h"

#include "survey/SiteData.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace wabrin {
namespace {

using bench::TempDir;

BoardRecord MakeRecord(int reading) {
    BoardRecord r{};
    SetRecordIndex(r.data(), static_cast<std::uint16_t>(reading));
    SetTotalPower(r.data(), static_cast<std::int16_t>(-(reading % 900) - 200));
    return r;
}

CompletedSweep MakeSweep(int channels, int records) {
    CompletedSweep sweep;
    sweep.channelCount = static_cast<std::uint8_t>(channels);
    sweep.recordsPerChannel = static_cast<std::uint16_t>(records);
    for (int slot = 0; slot < channels; ++slot) {
        sweep.frequencyList[slot] = 48240 + 100 * static_cast<std::uint32_t>(slot);
        for (int j = 0; j < records; ++j)
            sweep.records.push_back(MakeRecord(j));
    }
    return sweep;
}

// 1000 points of 5 channels x 300 records, about 55 MB, written once per run.
const std::string& LargeSurvey() {
    static const std::string path = [] {
        const std::string file = TempDir() + "/Large.wsd";
        bench::WriteSurvey(file, 1000, {48240, 48340, 48440, 48540, 48640}, 300,
                           [](int, int, int reading) { return MakeRecord(reading); });
        return file;
    }();
    return path;
}

void BM_LoadPoints(benchmark::State& state) {
    const std::string& path = LargeSurvey();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        CSiteData data(path, true);
        benchmark::DoNotOptimize(data.GetPointCount());
        bytes += data.m_nFileLength;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LoadPoints)->Unit(benchmark::kMillisecond);

// The floor for loading: the same file read whole in 1 MiB blocks, nothing parsed.
void BM_PlainBlockRead(benchmark::State& state) {
    const std::string& path = LargeSurvey();
    std::vector<char> block(1 << 20);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n;
        while ((n = ::read(fd, block.data(), block.size())) > 0)
            bytes += static_cast<std::uint64_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainBlockRead)->Unit(benchmark::kMillisecond);

// One sweep of 26 channels x 100 records, fsync included; a new file every 200 points.
void BM_StoreSweep26x100(benchmark::State& state) {
    const std::string path = TempDir() + "/Store.wsd";
    const CompletedSweep sweep = MakeSweep(26, 100);
    auto data = std::make_unique<CSiteData>(path, false);
    int stored = 0;
    for (auto _ : state) {
        if (++stored % 200 == 0) {
            state.PauseTiming();
            data = std::make_unique<CSiteData>(path, false);
            state.ResumeTiming();
        }
        if (!data->StoreSweep(sweep))
            state.SkipWithError("StoreSweep failed");
    }
    state.SetBytesProcessed(state.iterations() * (kPointRecordSize + kScanRecordSize * 2600));
}
BENCHMARK(BM_StoreSweep26x100)->Unit(benchmark::kMillisecond);

// The paint asks for every index in turn.
void BM_GetPointAtEveryIndex(benchmark::State& state) {
    CSiteData data(TempDir() + "/Points.wsd", false);
    for (int i = 0; i < 100000; ++i)
        data.AppendPoint({i % 2000, i / 50, -1000, 33u + 45u * static_cast<unsigned>(i), 0});
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i = 0; i < data.GetPointCount(); ++i)
            sum += data.GetPointAt(i).x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_GetPointAtEveryIndex)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace wabrin

int main(int argc, char** argv) {
    return wabrin::bench::RunBenchmarks(argc, argv); // removes the 55 MB survey among others
}
