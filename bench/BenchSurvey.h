// Survey data files made up for the benchmarks, in a temporary folder of the run, and
// the main() of a benchmark program that removes that folder at the end.
#pragma once

#include "survey/SurveyFormat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace wabrin::bench {

// One folder per run (WABRIN_BENCH_KEEP=1 keeps it, with the surveys in it).
inline const std::string& TempDir() {
    static const std::string dir = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "wabrin-bench-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    return dir;
}

// Writes a survey of `points` points at file, each storing the channels `frequencies`
// (50 kHz units) one after another with `readings` records each; record(point, channel,
// reading) makes each board record. Points stand at x = i % 4000, y = i / 4.
template <class MakeRecord>
void WriteSurvey(const std::string& file, int points, const std::vector<std::uint32_t>& frequencies,
                 int readings, MakeRecord record) {
    const int channels = static_cast<int>(frequencies.size());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    const SurveyHeader header = MakeSurveyHeader(0);
    std::fwrite(header.data(), 1, header.size(), out);
    std::uint8_t pair[8];
    le::PutU32(pair, kPointRecordSize);
    le::PutU32(pair + 4, kScanRecordSize);
    std::fwrite(pair, 1, sizeof pair, out);
    std::vector<std::uint8_t> point(
        kPointRecordSize + kScanRecordSize * static_cast<std::size_t>(channels * readings));
    for (int i = 0; i < points; ++i) {
        PointRecord p;
        p.x = static_cast<std::uint16_t>(i % 4000);
        p.y = static_cast<std::uint16_t>(i / 4);
        p.channelCount = static_cast<std::uint8_t>(channels);
        p.recordsPerChannel = static_cast<std::uint16_t>(readings);
        EncodePointRecord(p, point.data());
        std::uint8_t* scan = point.data() + kPointRecordSize;
        for (int c = 0; c < channels; ++c)
            for (int j = 0; j < readings; ++j, scan += kScanRecordSize)
                EncodeScanRecord(frequencies[static_cast<std::size_t>(c)], record(i, c, j), scan);
        std::fwrite(point.data(), 1, point.size(), out);
    }
    std::fclose(out);
}

// The main() of a benchmark program: runs the benchmarks, then removes TempDir().
inline int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("WABRIN_BENCH_KEEP"))
        std::filesystem::remove_all(TempDir());
    return 0;
}

} // namespace wabrin::bench
