// The UI thread's longest gap while the collector writes a site report of 4 floors
// (4000 x 3000 plans, 500 points each), behind its progress dialog beside on the UI
// thread; and the coverage layer's full recompute on an 8000 x 6000 plan (3 million nodes at the
// default cell of 4 pixels and radius of 150) over a survey of 10,000 points of 26
// channels: beside `survey stats`'s pass over the same file (wall and CPU), and the
// longest time the UI thread goes without handling an event while the map is recomputed
// and shown, and while Compare With reads and maps a BEFORE survey of the same size, with
// the work on the layer's worker beside the same work on the UI thread; and the peak memory
// growth of the collector's first map of the plan, which makes the plan's walls, beside the
// next, which keeps them.
#include "BenchSurvey.h"
#include "FloorPlan.h"
#include "PeakMemory.h"
#include "QtBenchmarkMain.h"
#include "SurveyStats.h"
#include "UiGapMeter.h"
#include "bitmap/BitmapFile.h"
#include "plan/Encoder.h"
#include "platform/Prompts.h"
#include "platform/SettingsProfile.h"
#include "report/Report.h"
#include "report/SiteFixture.h"
#include "session/CollectorSession.h"
#include "session/CoverageJob.h"
#include "survey/BoardRecord.h"
#include "survey/SiteData.h"
#include "ui/CoverageLayer.h"
#include "ui/Markers.h"
#include "ui/ReportCommand.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <fstream>

using namespace wabrin;
using wabrin::bench::CUiGapMeter;

namespace {

constexpr int kPlanWidth = 8000;
constexpr int kPlanHeight = 6000;
constexpr int kPoints = 10000;

// The walk's survey, its powers top dBm and below.
std::string WriteWalk(const std::string& name, int top) {
    const std::string file = bench::TempDir() + "/" + name;
    std::vector<std::uint32_t> frequencies;
    for (int c = 0; c < 26; ++c)
        frequencies.push_back(48240 + 50 * static_cast<std::uint32_t>(c % 13));
    bench::WriteSurvey(file, kPoints, frequencies, 4, [top](int i, int c, int j) {
        BoardRecord record{};
        SetTotalPower(record.data(),
                      static_cast<std::int16_t>(16 * (top - (i * 7 + c * 3 + j) % 55)));
        return record;
    });
    return file;
}

const std::string& SurveyPath() {
    static const std::string path = WriteWalk("map.wsd", -40);
    return path;
}

// The same walk measured again 3 dB weaker: the BEFORE survey of a comparison.
const std::string& BeforePath() {
    static const std::string path = WriteWalk("before.wsd", -43);
    return path;
}

// The floor plan the surveys lie on, as a projection.
const std::string& PlanPath() {
    static const std::string path = [] {
        const std::string file = bench::TempDir() + "/map.qpf";
        const auto pixels = bench::FloorPlan(kPlanWidth, kPlanHeight);
        const auto bitmap = MakeBitmap24(kPlanWidth, kPlanHeight, pixels.data());
        const auto projection = MakeProjectionFile({}, EncodeStream(bitmap).value());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(projection.data()),
                   static_cast<std::streamsize>(projection.size()));
        return file;
    }();
    return path;
}

// The collector's session with the plan and the survey open, as the map's model sees them,
// and a 1920 x 1080 view of the plan's top to colour its map into.
struct MapScene {
    CCollectorSession session;
    CCoverageLayer layer;
    QImage view{1920, 1080, QImage::Format_RGB32};
    const PlanWindow window{0, kPlanWidth, 0, kPlanHeight * 1080 / 1920};
    bool bReady = false;

    // Colours the model's map into the view, as the site view's paint does.
    void Colour() {
        QPainter dc(&view);
        layer.Draw(dc, session.Coverage(), window, view.size());
    }

    MapScene() {
        CSurveySession& survey = session.Survey();
        survey.OpenProjection(PlanPath());
        survey.SettlePlan();
        bReady = survey.ProjectionLoaded() &&
                 survey.Plan().size() == QSize(kPlanWidth, kPlanHeight) &&
                 survey.OpenDataFile(SurveyPath(), true);
    }
};

double ProcessCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Cost {
    double wallMs = 0, cpuMs = 0;
};
template <class F> Cost Measure(F f) {
    const double cpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    f();
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        ProcessCpuMs() - cpu};
}

MapRequest Request(const CSiteData& data) {
    return MapRequestOf(data, MapSettings{}, kPlanWidth, kPlanHeight);
}

// The recompute as the worker runs it (reading the survey, the grid) beside the pass of
// `wabrin-tool survey stats FILE -o /dev/null`, in this process.
void BM_RecomputeBesideStatsPass(benchmark::State& state) {
    const std::string& path = SurveyPath();
    CSiteData data(path, true);
    const MapRequest request = Request(data);
    std::vector<std::string> args = {"stats", path, "-o", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Cost stats, map;
    for (auto _ : state) {
        const Cost s =
            Measure([&] { tool::RunSurveyStats(static_cast<int>(args.size()), argv.data()); });
        const Cost m = Measure([&] {
            MapResult result = ComputeMap(request, nullptr);
            benchmark::DoNotOptimize(result.pGrid.get());
        });
        stats.wallMs += s.wallMs;
        stats.cpuMs += s.cpuMs;
        map.wallMs += m.wallMs;
        map.cpuMs += m.cpuMs;
        state.SetIterationTime(m.wallMs / 1e3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["statsMs"] = stats.wallMs / n;
    state.counters["mapMs"] = map.wallMs / n;
    state.counters["ratio"] = map.wallMs / stats.wallMs;
    state.counters["statsCpuMs"] = stats.cpuMs / n;
    state.counters["mapCpuMs"] = map.cpuMs / n;
    state.counters["cpuRatio"] = map.cpuMs / stats.cpuMs;
}
BENCHMARK(BM_RecomputeBesideStatsPass)->Unit(benchmark::kMillisecond)->UseManualTime();

// The collector's first map of the 8000 x 6000 plan (its recompute makes the plan's walls
// on the worker) beside the next one (another radius: the walls kept): the peak growth of
// the resident size over each (VmHWM), in MB, and their wall times. The next one holds the
// first grid while it makes its own; the first makes the walls instead.
void BM_FirstMapOfAPlanMakesItsWalls(benchmark::State& state) {
    double firstMB = 0, nextMB = 0, firstMs = 0, nextMs = 0, wallsMB = 0;
    for (auto _ : state) {
        MapScene scene;
        if (!scene.bReady) {
            state.SkipWithError("the plan or the survey did not open");
            return;
        }
        CCoverageModel& model = scene.session.Coverage();
        const auto growth = [&](auto step, double& mb, double& ms) {
            if (!bench::ResetPeak())
                return false;
            const long before = bench::StatusKb("VmRSS: %ld");
            ms += Measure(step).wallMs;
            mb = std::max(mb, double(bench::StatusKb("VmHWM: %ld") - before) * 1024 / 1e6);
            return true;
        };
        const bool bFirst = growth(
            [&] {
                model.SetEnabled(true);
                model.Settle();
            },
            firstMB, firstMs);
        MapSettings settings;
        settings.radius = MapLength{160};
        const bool bNext = growth(
            [&] {
                model.SetSettings(settings);
                model.Settle();
            },
            nextMB, nextMs);
        if (!bFirst || !bNext || !model.Walls()) {
            state.SkipWithError("cannot reset VmHWM, or no walls");
            return;
        }
        wallsMB = double(model.Walls()->Bytes()) / 1e6;
        state.SetIterationTime(firstMs / 1e3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["firstPeak_MB"] = firstMB;
    state.counters["nextPeak_MB"] = nextMB;
    state.counters["firstMs"] = firstMs / n;
    state.counters["nextMs"] = nextMs / n;
    state.counters["walls_MB"] = wallsMB;
}
BENCHMARK(BM_FirstMapOfAPlanMakesItsWalls)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A 1 ms timer ticks on the UI thread from the request until the new map is coloured into
// a 1920 x 1080 view; the longest gap between two ticks is the longest the window would
// not answer. range(0): 0 the collector's coverage model (recompute on its worker), 1 the
// same recompute run on the UI thread, as the layer did it before.
void BM_LongestUiGapDuringRecompute(benchmark::State& state) {
    const bool bOnUiThread = state.range(0) != 0;
    MapScene scene;
    if (!scene.bReady) {
        state.SkipWithError("the plan or the survey did not open");
        return;
    }
    CCoverageModel& model = scene.session.Coverage();
    const CSiteData& data = *scene.session.Survey().Data();
    double longest = 0, total = 0, coloured = 0;
    int nRadius = 150;
    QEventLoop* pLoop = nullptr;
    QObject::connect(&model, &CCoverageModel::changed, [&] {
        if (pLoop && model.Settled())
            pLoop->quit();
    });
    model.SetEnabled(true);
    model.Settle();
    for (auto _ : state) {
        MapSettings settings;
        settings.radius = MapLength{static_cast<double>(nRadius += 10)};
        QEventLoop loop;
        pLoop = &loop;
        CUiGapMeter meter;
        QTimer::singleShot(0, [&] {
            if (bOnUiThread) {
                MapRequest request = Request(data);
                request.settings = settings;
                MapResult result = ComputeMap(request, nullptr);
                benchmark::DoNotOptimize(result.pGrid.get());
                loop.quit();
            } else {
                model.SetSettings(settings);
            }
        });
        loop.exec();
        pLoop = nullptr;
        const double colour0 = meter.ElapsedMs();
        scene.Colour();
        coloured = std::max(coloured, meter.ElapsedMs() - colour0);
        longest = std::max(longest, meter.Finish(colour0));
        total += meter.ElapsedMs();
        state.SetIterationTime(meter.ElapsedMs() / 1e3);
    }
    state.counters["longestGapMs"] = longest;
    state.counters["recomputeMs"] = total / static_cast<double>(state.iterations());
    state.counters["colourMs"] = coloured; // colouring the view from the new grid
}
BENCHMARK(BM_LongestUiGapDuringRecompute)
    ->ArgName("onUiThread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Compare With on the 3-million-node map of 10,000 points: a 1 ms timer ticks on the UI
// thread from the request until the comparison is shown and coloured into a 1920 x 1080
// view. range(0): 0 the collector's coverage model (both surveys read and mapped on its
// worker), 1 the same work on the UI thread, as the command waited for it before.
void BM_LongestUiGapDuringComparison(benchmark::State& state) {
    const bool bOnUiThread = state.range(0) != 0;
    MapScene scene;
    if (!scene.bReady) {
        state.SkipWithError("the plan or the survey did not open");
        return;
    }
    CCoverageModel& model = scene.session.Coverage();
    const CSiteData& data = *scene.session.Survey().Data();
    double longest = 0, total = 0;
    bool bShown = true;
    model.SetEnabled(true);
    model.Settle();
    for (auto _ : state) {
        model.CompareWith(std::string()); // the open survey's map alone again
        model.Settle();
        QEventLoop loop;
        CUiGapMeter meter;
        QTimer::singleShot(0, [&] {
            if (bOnUiThread) {
                MapRequest request = Request(data);
                request.strBefore = BeforePath();
                MapResult result = ComputeMap(request, nullptr);
                benchmark::DoNotOptimize(result.pBefore.get());
                loop.quit();
            } else if (!model.CompareWith(BeforePath(), [&](bool b) {
                           bShown = bShown && b;
                           loop.quit();
                       })) {
                bShown = false;
                loop.quit();
            }
        });
        loop.exec();
        const double colour0 = meter.ElapsedMs();
        scene.Colour();
        longest = std::max(longest, meter.Finish(colour0));
        total += meter.ElapsedMs();
        state.SetIterationTime(meter.ElapsedMs() / 1e3);
    }
    if (!bOnUiThread && (!bShown || model.ComparedWith() != BeforePath()))
        state.SkipWithError("no comparison shown");
    state.counters["longestGapMs"] = longest;
    state.counters["compareMs"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestUiGapDuringComparison)
    ->ArgName("onUiThread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The longest gap of the window's thread while work runs there (and any event loop it
// runs), in ms.
template <class F> double LongestGap(F work) {
    CUiGapMeter meter;
    work();
    return meter.Finish();
}

// range(0): 0 File > Export Report (its own thread, a progress dialog), 1 the same report
// written on the UI thread, as the command did it before.
void BM_LongestUiGapDuringReport(benchmark::State& state) {
    const bool bOnUiThread = state.range(0) != 0;
    const std::filesystem::path dir = bench::TempDir() + "/site";
    static const std::string project = [&] {
        std::filesystem::create_directories(dir);
        test::SiteShape shape;
        shape.floors = 4;
        shape.width = 4000;
        shape.height = 3000;
        shape.points = 500;
        return test::WriteSite(dir, shape);
    }();
    const std::string pdf = (dir / "report.pdf").string();
    CSettingsProfile profile(QString::fromStdString((dir / "profile.ini").string()));
    SetProfile(&profile);
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    double longest = 0, total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double gap = LongestGap([&] {
            if (bOnUiThread) {
                benchmark::DoNotOptimize(WriteSiteReport(project, ReportOptions{}, pdf));
            } else {
                prompts.m_files = {project, pdf};
                benchmark::DoNotOptimize(OnExportReport(std::string(), MapSettings{}));
            }
        });
        if (!prompts.m_messages.empty()) {
            state.SkipWithError(prompts.m_messages.front().c_str());
            break;
        }
        longest = std::max(longest, gap);
        total += clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    SetProfile(nullptr);
    state.counters["longestGapMs"] = longest;
    state.counters["reportMs"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestUiGapDuringReport)
    ->ArgName("onUiThread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    const int status = bench::RunQtBenchmarks(argc, argv);
    std::filesystem::remove_all(bench::TempDir());
    return status;
}
