// Opening an 8000 x 6000 24-bit projection in the site view, up to the plan image it
// paints, beside the decode path of `wabrin-tool projection decode` (the decoding with
// both work files, no image); and the peak memory growth (VmHWM) of a first open and of a
// reopen, beside the decoded picture's bytes.
#include "FloorPlan.h"
#include "QtBenchmarkMain.h"
#include "bitmap/BitmapFile.h"
#include "plan/Encoder.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "ui/SiteView.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace wabrin;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 8000, kHeight = 6000;

struct OpenScene {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wabrin-open-bench-" + std::to_string(getpid()));
    std::string path;
    std::size_t nPictureBytes = 0;
    std::size_t nFileBytes = 0;

    OpenScene() {
        std::filesystem::create_directories(dir);
        path = (dir / "floor.qpf").string();
        Bytes bitmap;
        {
            const auto pixels = bench::FloorPlan(kWidth, kHeight);
            bitmap = MakeBitmap24(kWidth, kHeight, pixels.data());
        }
        const Bytes stream = EncodeStream(bitmap).value();
        nPictureBytes = bitmap.size();
        const Bytes file = MakeProjectionFile({}, stream);
        nFileBytes = file.size();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    ~OpenScene() { std::filesystem::remove_all(dir); }
};

OpenScene& Scene() {
    static OpenScene scene;
    return scene;
}

// Kilobytes of a field of /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, field, &kb) == 1)
            break;
    if (f)
        std::fclose(f);
    return kb;
}

// Resets VmHWM to the present resident size.
bool ResetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool bOk = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && bOk;
}

struct Prompted {
    CScriptedPrompts prompts;
    CPromptsScope scope{prompts};
};

void OpenInView(CSiteView& view, Prompted& p) {
    p.prompts.m_files.push_back(Scene().path);
    view.OnOpenProjection();
}

// The decode path: projection file to both work files, the picture decoded in memory.
void BM_DecodePathWithWorkFiles(benchmark::State& state) {
    Prompted p;
    CSiteProjection projection;
    for (auto _ : state)
        if (!projection.Load(Scene().path))
            state.SkipWithError("load failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Scene().nPictureBytes));
    state.counters["file_MB"] = double(Scene().nFileBytes) / 1e6;
}
BENCHMARK(BM_DecodePathWithWorkFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The collector's open: the same, then the picture read into the plan image the view paints.
void BM_OpenToPlanImage(benchmark::State& state) {
    Prompted p;
    CSiteView view;
    view.resize(800, 600);
    for (auto _ : state) {
        OpenInView(view, p);
        if (!view.m_bProjectionLoaded || view.m_bmpPlan.width() != kWidth)
            state.SkipWithError("open failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Scene().nPictureBytes));
    state.counters["messages"] = double(p.prompts.m_messages.size());
}
BENCHMARK(BM_OpenToPlanImage)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Peak growth of the resident size over each open, in MB and as a multiple of the
// decoded picture's bytes: a first open (no plan yet), then a reopen of the same file.
void BM_OpenPeakMemory(benchmark::State& state) {
    Prompted p;
    const double picture = double(Scene().nPictureBytes);
    double first = 0, again = 0;
    for (auto _ : state) {
        CSiteView view;
        view.resize(800, 600);
        for (double* growth : {&first, &again}) {
            if (!ResetPeak()) {
                state.SkipWithError("cannot reset VmHWM");
                return;
            }
            const long before = StatusKb("VmRSS: %ld");
            OpenInView(view, p);
            *growth = double(StatusKb("VmHWM: %ld") - before) * 1024;
        }
    }
    state.counters["picture_MB"] = picture / 1e6;
    state.counters["first_open_MB"] = first / 1e6;
    state.counters["first_open_x"] = first / picture;
    state.counters["reopen_MB"] = again / 1e6;
    state.counters["reopen_x"] = again / picture;
}
BENCHMARK(BM_OpenPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::RunQtBenchmarks(argc, argv, [] { Scene(); });
}
