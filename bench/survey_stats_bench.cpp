// wabrin-tool survey stats over a survey of 2000 points x 26 channels x 100 readings
// (about 190 MB) beside a plain read of the same file, in the same run; and the tool's
// peak memory on that survey and on one a quarter of its size, which should not differ.
// The tool runs as its own process (as a surveyor runs it), so its peak resident size is
// its own; process start is a few milliseconds of the total.
// Run: build/bench/survey_stats_bench (WABRIN_BENCH_KEEP=1 keeps the generated surveys).
#include "survey/SurveyFormat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace wabrin {
namespace {

constexpr int kChannels = 26;
constexpr int kReadings = 100;

const std::string& TempDir() {
    static const std::string dir = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "wabrin-stats-bench-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    return dir;
}

// A survey of `points` points, every channel of the table, readings that wander over
// 60 dB so that the percentiles have work to do. Written once per run and size.
std::string Survey(int points) {
    const std::string file = TempDir() + "/Survey" + std::to_string(points) + ".wsd";
    if (std::filesystem::exists(file))
        return file;
    static const std::uint32_t kFrequencies[kChannels] = {
        48240,  48340,  48440,  48540,  48640,  48740,  48840,  48940,  49040,
        49140,  49240,  49340,  49440,  49680,  103600, 104000, 104400, 104800,
        105200, 105600, 106000, 106400, 114900, 115300, 115700, 116100};
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const SurveyHeader header = MakeSurveyHeader(0);
    std::fwrite(header.data(), 1, header.size(), out);
    std::uint8_t pair[8];
    le::PutU32(pair, kPointRecordSize);
    le::PutU32(pair + 4, kScanRecordSize);
    std::fwrite(pair, 1, sizeof pair, out);
    std::vector<std::uint8_t> point(kPointRecordSize + kScanRecordSize * kChannels * kReadings);
    for (int i = 0; i < points; ++i) {
        PointRecord record;
        record.x = static_cast<std::uint16_t>(i % 4000);
        record.y = static_cast<std::uint16_t>(i / 4);
        record.channelCount = kChannels;
        record.recordsPerChannel = kReadings;
        EncodePointRecord(record, point.data());
        for (int c = 0; c < kChannels; ++c)
            for (int j = 0; j < kReadings; ++j) {
                BoardRecord board{};
                SetRecordIndex(board.data(), static_cast<std::uint16_t>(j));
                const int dbm = -40 - (j * 7 + c * 13 + i) % 60;
                SetTotalPower(board.data(), static_cast<std::int16_t>(dbm * 16 - (j % 16)));
                if (j % 10 == 0)
                    SetRangePower(board.data(), j / 10 % 5,
                                  static_cast<std::int16_t>(dbm * 16 + 8));
                EncodeScanRecord(kFrequencies[c], board,
                                 point.data() + kPointRecordSize +
                                     kScanRecordSize * static_cast<std::size_t>(c * kReadings + j));
            }
        std::fwrite(point.data(), 1, point.size(), out);
    }
    std::fclose(out);
    return file;
}

std::uint64_t FileSize(const std::string& path) {
    return std::filesystem::file_size(path);
}

// The straightforward floor: the file read whole in 1 MiB blocks, nothing parsed.
void BM_PlainRead(benchmark::State& state) {
    const std::string path = Survey(2000);
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n;
        while ((n = ::read(fd, block.data(), block.size())) > 0)
            benchmark::DoNotOptimize(block.data());
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// `wabrin-tool survey stats FILE -o /dev/null`; counter maxRssMiB: the tool's peak memory.
void BM_SurveyStatsTool(benchmark::State& state) {
    const std::string path = Survey(static_cast<int>(state.range(0)));
    const std::string tool = WABRIN_BINARY_DIR "/tools/wabrin-tool";
    std::vector<std::string> args = {tool, "survey", "stats", path, "-o", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    long maxRssKiB = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start wabrin-tool");
            return;
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("wabrin-tool survey stats failed");
            return;
        }
        maxRssKiB = std::max(maxRssKiB, usage.ru_maxrss);
        cpuSeconds += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                      usage.ru_stime.tv_usec / 1e6;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
    state.counters["fileMiB"] = static_cast<double>(FileSize(path)) / (1 << 20);
    state.counters["maxRssMiB"] = static_cast<double>(maxRssKiB) / 1024.0;
    // The tool's own processor time (user + system) per run: on a loaded machine the
    // figure to compare with the plain read's CPU column.
    state.counters["toolCpuMs"] = 1000.0 * cpuSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SurveyStatsTool)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace wabrin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("WABRIN_BENCH_KEEP"))
        std::filesystem::remove_all(wabrin::TempDir());
    return 0;
}
