// survey stats over a survey of 2000 points x 26 channels x 100 readings (about 190 MB)
// beside a plain read of the same file, two ways, each pair measured in the same
// iteration one right after the other so that both see the same load:
//   BM_InProcess: the function the tool runs (output to /dev/null) beside the file read
//     whole in 1 MiB blocks, nothing parsed: the stats work itself.
//   BM_Process: the whole `wabrin-tool survey stats FILE -o /dev/null` beside
//     `cat FILE > /dev/null`, start-up included on both sides; at two survey sizes, with
//     the tool's peak memory (which should not grow with the file).
//   BM_MetricsPass: the metrics of 5.2 million readings already in memory, nothing read.
// Counters: readMs / statsMs (wall), ratio = statsMs / readMs, and the same in processor
// time (user + system, every thread): readCpuMs, statsCpuMs, cpuRatio. On a loaded
// machine the processor times are the steadier figures.
// Run: build/bench/survey_stats_bench (WABRIN_BENCH_KEEP=1 keeps the generated surveys).
#include "BenchSurvey.h"
#include "SurveyStats.h"

#include "coverage/Metrics.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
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

constexpr int kReadings = 100;

const std::vector<std::uint32_t> kFrequencies = {
    48240,  48340,  48440,  48540,  48640,  48740,  48840,  48940,  49040,
    49140,  49240,  49340,  49440,  49680,  103600, 104000, 104400, 104800,
    105200, 105600, 106000, 106400, 114900, 115300, 115700, 116100};

// Reading j of channel c at point: readings that wander over 60 dB so that the
// percentiles have work to do, and a range power on every tenth.
BoardRecord Reading(int point, int c, int j) {
    BoardRecord board{};
    SetRecordIndex(board.data(), static_cast<std::uint16_t>(j));
    const int dbm = -40 - (j * 7 + c * 13 + point) % 60;
    SetTotalPower(board.data(), static_cast<std::int16_t>(dbm * 16 - (j % 16)));
    if (j % 10 == 0)
        SetRangePower(board.data(), j / 10 % 5, static_cast<std::int16_t>(dbm * 16 + 8));
    return board;
}

// A survey of `points` points, the 26 channels of the table. Written once per run and size.
std::string Survey(int points) {
    const std::string file = bench::TempDir() + "/Stats" + std::to_string(points) + ".wsd";
    if (!std::filesystem::exists(file))
        bench::WriteSurvey(file, points, kFrequencies, kReadings, Reading);
    return file;
}

double FileMiB(const std::string& path) {
    return static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

// Wall and processor time (every thread of this process) of one call, in ms.
struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
    Cost& operator+=(const Cost& c) {
        wallMs += c.wallMs;
        cpuMs += c.cpuMs;
        return *this;
    }
};

double ProcessCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class F> Cost Measure(F f) {
    const double cpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    f();
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        ProcessCpuMs() - cpu};
}

void Report(benchmark::State& state, const std::string& path, Cost read, Cost stats) {
    const double n = static_cast<double>(state.iterations());
    state.counters["fileMiB"] = FileMiB(path);
    state.counters["readMs"] = read.wallMs / n;
    state.counters["statsMs"] = stats.wallMs / n;
    state.counters["ratio"] = stats.wallMs / read.wallMs;
    state.counters["readCpuMs"] = read.cpuMs / n;
    state.counters["statsCpuMs"] = stats.cpuMs / n;
    state.counters["cpuRatio"] = stats.cpuMs / read.cpuMs;
}

// The straightforward floor: the file read whole in 1 MiB blocks, nothing parsed.
void PlainRead(const std::string& path, std::vector<char>& block) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t n;
    while ((n = ::read(fd, block.data(), block.size())) > 0)
        benchmark::DoNotOptimize(block.data());
    ::close(fd);
}

// The pass `wabrin-tool survey stats FILE -o /dev/null` runs, in this process.
void BM_InProcess(benchmark::State& state) {
    const std::string path = Survey(static_cast<int>(state.range(0)));
    std::vector<char> block(1 << 20);
    std::vector<std::string> args = {"stats", path, "-o", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Cost read, stats;
    for (auto _ : state) {
        read += Measure([&] { PlainRead(path, block); });
        int status = 0;
        const Cost c = Measure(
            [&] { status = tool::RunSurveyStats(static_cast<int>(args.size()), argv.data()); });
        if (status != 0) {
            state.SkipWithError("survey stats failed");
            return;
        }
        stats += c;
        state.SetIterationTime(c.wallMs / 1e3);
    }
    Report(state, path, read, stats);
}
BENCHMARK(BM_InProcess)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Runs argv with stdout on /dev/null; the child's cost, and its peak memory in KiB.
bool Spawn(std::vector<std::string> args, Cost& cost, long& maxRssKiB) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int status = 0;
    struct rusage usage {};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const bool bStarted = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!bStarted || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    cost += {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
            usage.ru_stime.tv_usec / 1e3};
    maxRssKiB = std::max(maxRssKiB, usage.ru_maxrss);
    return true;
}

// The tool as a surveyor runs it, beside a process that only reads the file; counter
// maxRssMiB: the tool's peak memory.
void BM_Process(benchmark::State& state) {
    const std::string path = Survey(static_cast<int>(state.range(0)));
    const std::string tool = WABRIN_BINARY_DIR "/tools/wabrin-tool";
    Cost read, stats;
    long catRssKiB = 0, toolRssKiB = 0;
    for (auto _ : state) {
        Cost c;
        if (!Spawn({"cat", path}, read, catRssKiB) ||
            !Spawn({tool, "survey", "stats", path, "-o", "/dev/null"}, c, toolRssKiB)) {
            state.SkipWithError("cat or wabrin-tool survey stats failed");
            return;
        }
        stats += c;
        state.SetIterationTime(c.wallMs / 1e3);
    }
    Report(state, path, read, stats);
    state.counters["maxRssMiB"] = static_cast<double>(toolRssKiB) / 1024.0;
}
BENCHMARK(BM_Process)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond)->UseManualTime();

// The metrics pass alone over scan records already in memory (registered last: a child
// process started after it would count its records in its peak memory): 2000 points (the records
// of 200 points, each gone through ten times, so that they stay in the cache as a block
// just read does), 5.2 million readings. Counter nsPerReading.
void BM_MetricsPass(benchmark::State& state) {
    constexpr int kPoints = 200, kRounds = 10;
    const std::size_t perPoint = kFrequencies.size() * kReadings;
    std::vector<std::uint8_t> records(kPoints * perPoint * kScanRecordSize);
    std::uint8_t* scan = records.data();
    for (int i = 0; i < kPoints; ++i)
        for (std::size_t c = 0; c < kFrequencies.size(); ++c)
            for (int j = 0; j < kReadings; ++j, scan += kScanRecordSize)
                EncodeScanRecord(kFrequencies[c], Reading(i, static_cast<int>(c), j), scan);
    CChannelMetricsPass pass;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round)
            for (int i = 0; i < kPoints; ++i)
                benchmark::DoNotOptimize(pass.Compute(
                    {records.data() + i * perPoint * kScanRecordSize, perPoint, kScanRecordSize}));
    state.counters["nsPerReading"] = benchmark::Counter(
        static_cast<double>(kRounds * kPoints * perPoint) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MetricsPass)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace wabrin

int main(int argc, char** argv) {
    return wabrin::bench::RunBenchmarks(argc, argv);
}
