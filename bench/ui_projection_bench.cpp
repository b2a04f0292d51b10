// Opening an 8000 x 6000 24-bit projection (a scanned plan whose block is about half the
// picture) in the site view, up to the plan painted, beside the decode path of
// `wabrin-tool projection decode` (decoding with both work files, no image), wall and CPU
// in the same iteration; the peak memory growth (VmHWM) of a first open and of a reopen
// beside the picture's bytes; the longest the window goes without handling an event
// during an open, beside the same open on the UI thread; and `wabrin-tool map
// --projection` on that plan as a process beside decoding, the grid and a plain PNG save
// in process, with the tool's peak memory beside the picture; and the plan's walls made
// a band at a time into bits beside the whole picture opened at once a byte a pixel.
#include "BenchSurvey.h"
#include "FloorPlan.h"
#include "PeakMemory.h"
#include "QtBenchmarkMain.h"
#include "UiGapMeter.h"
#include "bitmap/BitmapFile.h"
#include "coverage/MapArea.h"
#include "coverage/MapSettings.h"
#include "coverage/SurveyPoints.h"
#include "coverage/WallMap.h"
#include "mapview/PlanWalls.h"
#include "plan/Encoder.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "report/PlanImage.h"
#include "session/CollectorSession.h"
#include "survey/BoardRecord.h"
#include "ui/SiteView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace wabrin;
using wabrin::bench::CUiGapMeter;
using wabrin::bench::ResetPeak;
using wabrin::bench::StatusKb;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 8000, kHeight = 6000;

struct OpenScene {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wabrin-open-bench-" + std::to_string(getpid()));
    std::string path;
    std::string survey;
    std::size_t nPictureBytes = 0;
    std::size_t nFileBytes = 0;

    OpenScene() {
        std::filesystem::create_directories(dir);
        path = (dir / "floor.qpf").string();
        Bytes bitmap;
        {
            const auto pixels = bench::ScannedFloorPlan(kWidth, kHeight);
            bitmap = MakeBitmap24(kWidth, kHeight, pixels.data());
        }
        const Bytes stream = EncodeStream(bitmap).value();
        nPictureBytes = bitmap.size();
        const Bytes file = MakeProjectionFile({}, stream);
        nFileBytes = file.size();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // 2000 points of 26 channels over the plan's top left for the map.
        survey = (dir / "floor.wsd").string();
        std::vector<std::uint32_t> frequencies;
        for (int c = 0; c < 26; ++c)
            frequencies.push_back(48240 + 50 * static_cast<std::uint32_t>(c % 13));
        bench::WriteSurvey(survey, 2000, frequencies, 4, [](int i, int c, int j) {
            BoardRecord record{};
            SetTotalPower(record.data(),
                          static_cast<std::int16_t>(16 * (-40 - (i * 7 + c * 3 + j) % 55)));
            return record;
        });
    }
    ~OpenScene() { std::filesystem::remove_all(dir); }
};

OpenScene& Scene() {
    static OpenScene scene;
    return scene;
}

double ProcessCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Prompted {
    CScriptedPrompts prompts;
    CPromptsScope scope{prompts};
};

// Open Projection on the plan, up to the plan painted (the work files may still be under way).
void OpenToPainted(CSiteView& view, Prompted& p) {
    p.prompts.m_files.push_back(Scene().path);
    view.OnOpenProjection();
    view.Session().Survey().SettlePlan();
}

// Until the work files of the plan shown are written.
void WaitForWorkFiles(CSiteView& view) {
    while (!view.Session().Survey().PlanSettled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

struct Cost {
    double wallMs = 0, cpuMs = 0;
};

template <class F> Cost Measure(F work) {
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = ProcessCpuMs();
    work();
    return {clock.nsecsElapsed() / 1e6, ProcessCpuMs() - cpu0};
}

// Each iteration: the decode path with both work files, then the collector's open up to the
// plan painted, and on to its work files written.
void BM_OpenBesideDecode(benchmark::State& state) {
    Prompted p;
    CCollectorSession session;
    CSiteView view(session);
    view.resize(800, 600);
    Cost decode, open, settled;
    for (auto _ : state) {
        CSiteProjection projection;
        bool bLoaded = false;
        const Cost d = Measure([&] { bLoaded = projection.Load(Scene().path).ok(); });
        Cost s;
        const Cost o = Measure([&] {
            OpenToPainted(view, p);
            s = Measure([&] { WaitForWorkFiles(view); });
        });
        if (!bLoaded || !view.Session().Survey().ProjectionLoaded() ||
            view.Session().Survey().Plan().width() != kWidth || !p.prompts.m_messages.empty()) {
            state.SkipWithError("open failed");
            return;
        }
        decode.wallMs += d.wallMs;
        decode.cpuMs += d.cpuMs;
        open.wallMs += o.wallMs - s.wallMs;
        open.cpuMs += o.cpuMs - s.cpuMs;
        settled.wallMs += o.wallMs;
        settled.cpuMs += o.cpuMs;
        state.SetIterationTime((o.wallMs - s.wallMs) / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["decodeMs"] = decode.wallMs / n;
    state.counters["paintedMs"] = open.wallMs / n;
    state.counters["ratio"] = open.wallMs / decode.wallMs;
    state.counters["decodeCpuMs"] = decode.cpuMs / n;
    state.counters["paintedCpuMs"] = open.cpuMs / n;
    state.counters["cpuRatio"] = open.cpuMs / decode.cpuMs;
    state.counters["withFilesMs"] = settled.wallMs / n;
    state.counters["withFilesCpuMs"] = settled.cpuMs / n;
    state.counters["file_MB"] = double(Scene().nFileBytes) / 1e6;
}
BENCHMARK(BM_OpenBesideDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Peak growth of the resident size over each open (to the plan painted and its work files
// written), in MB and as a multiple of the decoded picture's bytes: a first open (no plan
// yet), then a reopen of the same file.
void BM_OpenPeakMemory(benchmark::State& state) {
    Prompted p;
    const double picture = double(Scene().nPictureBytes);
    double first = 0, again = 0;
    for (auto _ : state) {
        CCollectorSession session;
        CSiteView view(session);
        view.resize(800, 600);
        for (double* growth : {&first, &again}) {
            if (!ResetPeak()) {
                state.SkipWithError("cannot reset VmHWM");
                return;
            }
            const long before = StatusKb("VmRSS: %ld");
            OpenToPainted(view, p);
            WaitForWorkFiles(view);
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

// A 1 ms timer ticks on the UI thread from the command until the plan is painted; the
// longest gap between two ticks is the longest the window would not answer. range(0): 0
// Open Projection, 1 the same load and image made on the UI thread, as the command did.
void BM_LongestUiGapDuringOpen(benchmark::State& state) {
    const bool bOnUiThread = state.range(0) != 0;
    Prompted p;
    CCollectorSession session;
    CSiteView view(session);
    view.resize(800, 600);
    double longest = 0, paintMs = 0, paintCpuMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        CUiGapMeter meter;
        QTimer::singleShot(0, [&] {
            if (bOnUiThread) {
                CSiteProjection projection;
                QImage plan;
                benchmark::DoNotOptimize(projection.Load(Scene().path, [&](UnfilledBytes& bytes) {
                    Result<QImage> image = ReadPlanImage(bytes);
                    plan = std::move(image.value());
                    return Status{};
                }));
                loop.quit();
            } else {
                view.Session().Survey().OpenProjection(Scene().path, [&](bool) { loop.quit(); });
            }
        });
        loop.exec();
        longest = std::max(longest, meter.Finish());
        state.SetIterationTime(meter.ElapsedMs() / 1e3);
        WaitForWorkFiles(view);
        // What showing the plan costs the UI thread: the plan layer painted again.
        view.InvalidatePlanLayer();
        const Cost painted = Measure([&] { view.Render(); });
        paintMs = std::max(paintMs, painted.wallMs);
        paintCpuMs = std::max(paintCpuMs, painted.cpuMs);
    }
    state.counters["longestGapMs"] = longest;
    state.counters["paintMs"] = paintMs;
    state.counters["paintCpuMs"] = paintCpuMs;
}
BENCHMARK(BM_LongestUiGapDuringOpen)
    ->ArgName("onUiThread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Runs argv (a null-terminated list), waits for it and writes its peak resident size in
// KiB into the file peakFile; its exit status, or 127.
int RunAndWait(const char* peakFile, char** argv) {
    pid_t pid;
    int status = 0;
    struct rusage usage {};
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 ||
        ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return 127;
    std::ofstream(peakFile) << usage.ru_maxrss << '\n';
    return WEXITSTATUS(status);
}

// Runs args with stdout on /dev/null; its wall and CPU time, and its peak memory in KiB.
// It is started by a fresh run of this program (--run), which tells the peak: a process
// spawned from the benchmark starts on the benchmark's own memory (posix_spawn's vfork),
// so its ru_maxrss (and that of all it runs, in the benchmark's wait4) counts the
// benchmark's peak, hundreds of MB after the in-process decode; the tool, spawned by the
// fresh run, has a peak of its own.
bool Spawn(std::vector<std::string> args, Cost& cost, long& maxRssKiB) {
    const std::string peakFile = (Scene().dir / "peak.txt").string();
    args.insert(args.begin(), {"/proc/self/exe", "--run", peakFile});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int status = 0;
    struct rusage usage {};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const bool bStarted = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!bStarted || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    cost.wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cost.cpuMs += usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
                  usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
    long peak = 0;
    if (!(std::ifstream(peakFile) >> peak))
        return false;
    maxRssKiB = std::max(maxRssKiB, peak);
    return true;
}

// `wabrin-tool map SURVEY --projection PLAN -o OUT.png` as a process, beside the floor of
// its work in process: the plan decoded, the grid of the survey's samples, and the plan
// saved as a PNG with Qt's defaults.
void BM_MapToolBesideDecodeGridSave(benchmark::State& state) {
    const std::string tool = WABRIN_BINARY_DIR "/tools/wabrin-tool";
    const std::string out = (Scene().dir / "map.png").string();
    Cost map, floor;
    long toolRssKiB = 0;
    for (auto _ : state) {
        if (!Spawn({tool, "map", Scene().survey, "--projection", Scene().path, "-o", out}, map,
                   toolRssKiB)) {
            state.SkipWithError("wabrin-tool map failed");
            return;
        }
        const Cost f = Measure([&] {
            Result<QImage> plan = ReadPlan(Scene().path);
            const MapSettings settings;
            std::vector<PointSample> samples;
            benchmark::DoNotOptimize(ReadPointSamples(
                Scene().survey, settings.metric, settings.selection, settings.threshold, samples));
            const CMapModel model = MapGridOnPlan(samples, settings, kWidth, kHeight);
            benchmark::DoNotOptimize(&model);
            QBuffer png;
            png.open(QIODevice::WriteOnly);
            benchmark::DoNotOptimize(plan.value().save(&png, "PNG"));
        });
        floor.wallMs += f.wallMs;
        floor.cpuMs += f.cpuMs;
        state.SetIterationTime(f.wallMs / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["mapMs"] = map.wallMs / n;
    state.counters["floorMs"] = floor.wallMs / n;
    state.counters["ratio"] = map.wallMs / floor.wallMs;
    state.counters["mapCpuMs"] = map.cpuMs / n;
    state.counters["floorCpuMs"] = floor.cpuMs / n;
    state.counters["cpuRatio"] = map.cpuMs / floor.cpuMs;
    state.counters["mapMaxRss_MB"] = double(toolRssKiB) * 1024 / 1e6;
    state.counters["mapMaxRss_x"] = double(toolRssKiB) * 1024 / double(Scene().nPictureBytes);
    state.counters["png_MB"] = double(std::filesystem::file_size(out)) / 1e6;
}
BENCHMARK(BM_MapToolBesideDecodeGridSave)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// The straightforward walls of a plan, as map --projection made them before: the plan
// converted to 24 bits, its luminance, the opening over the whole picture a byte a pixel
// (rows then columns, with running counts) and the map widened a pixel, a byte a pixel.
std::vector<std::uint8_t> MorphWhole(const std::vector<std::uint8_t>& in, int width, int height,
                                     int radius, bool bErode) {
    std::vector<std::uint8_t> rows(in.size()), out(in.size());
    const auto pass = [&](const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst,
                          bool bRows) {
        const int lines = bRows ? height : width, length = bRows ? width : height;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) -> std::size_t {
                return bRows ? static_cast<std::size_t>(l) * width + i
                             : static_cast<std::size_t>(i) * width + l;
            };
            int count = 0;
            for (int i = 0; i < std::min(radius, length); ++i)
                count += src[at(i)] != 0;
            for (int i = 0; i < length; ++i) {
                if (i + radius < length)
                    count += src[at(i + radius)] != 0;
                if (i - radius - 1 >= 0)
                    count -= src[at(i - radius - 1)] != 0;
                const int window = std::min(length - 1, i + radius) - std::max(0, i - radius) + 1;
                dst[at(i)] = bErode ? count == window : count > 0;
            }
        }
    };
    pass(in, rows, true);
    pass(rows, out, false);
    return out;
}

std::vector<std::uint8_t> WholePictureWalls(const QImage& plan) {
    const QImage rgb = plan.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(width) * height);
    {
        std::vector<std::uint8_t> luminance(dark.size());
        for (int y = 0; y < height; ++y) {
            const uchar* line = rgb.constScanLine(y);
            for (int x = 0; x < width; ++x)
                luminance[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(
                    (line[3 * x] + line[3 * x + 1] + line[3 * x + 2]) / 3);
        }
        for (std::size_t k = 0; k < dark.size(); ++k)
            dark[k] = luminance[k] <= kWallDarkness;
    }
    const int radius = (kThinnestWallPixels - 1) / 2;
    dark = MorphWhole(MorphWhole(dark, width, height, radius, true), width, height, radius, false);
    std::vector<std::uint8_t> walls(dark.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (dark[static_cast<std::size_t>(y) * width + x])
                for (int j = std::max(0, y - 1); j <= std::min(height - 1, y + 1); ++j)
                    for (int i = std::max(0, x - 1); i <= std::min(width - 1, x + 1); ++i)
                        walls[static_cast<std::size_t>(j) * width + i] = 1;
    return walls;
}

// The walls of the decoded plan: range(0) 0 WallsOfPlan (a band of rows at a time into a
// bit a pixel), 1 the whole picture opened at once a byte a pixel. Wall and CPU time, the
// peak growth of the resident size while they are made and what they hold after; both
// give the same walls.
void BM_PlanWalls(benchmark::State& state) {
    const bool bWhole = state.range(0) != 0;
    const Result<QImage> plan = ReadPlan(Scene().path);
    if (!plan) {
        state.SkipWithError("no plan");
        return;
    }
    Cost cost;
    double peak = 0, held = 0;
    std::size_t dark = 0;
    for (auto _ : state) {
        if (!ResetPeak()) {
            state.SkipWithError("cannot reset VmHWM");
            return;
        }
        const long before = StatusKb("VmRSS: %ld");
        std::shared_ptr<const CWallMap> pWalls;
        std::vector<std::uint8_t> whole;
        const Cost c = Measure([&] {
            if (bWhole)
                whole = WholePictureWalls(plan.value());
            else
                pWalls = WallsOfPlan(plan.value());
        });
        peak = std::max(peak, double(StatusKb("VmHWM: %ld") - before) * 1024);
        held = bWhole ? double(whole.size()) : double(pWalls->Bytes());
        dark = 0;
        for (int y = 0; y < kHeight; y += 7)
            for (int x = 0; x < kWidth; x += 3)
                dark += bWhole ? whole[std::size_t(y) * kWidth + x] != 0 : pWalls->Dark(x, y);
        cost.wallMs += c.wallMs;
        cost.cpuMs += c.cpuMs;
        state.SetIterationTime(c.wallMs / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["wallsMs"] = cost.wallMs / n;
    state.counters["wallsCpuMs"] = cost.cpuMs / n;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["held_MB"] = held / 1e6;
    state.counters["darkSampled"] = double(dark);
}
BENCHMARK(BM_PlanWalls)
    ->ArgName("wholePicture")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    // "--run PEAKFILE PROGRAM ARGS...": runs the program and tells its own peak (Spawn).
    if (argc > 3 && std::string(argv[1]) == "--run")
        return RunAndWait(argv[2], argv + 3);
    return bench::RunQtBenchmarks(argc, argv, [] { Scene(); });
}
