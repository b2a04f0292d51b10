// The site report of 10 floors of 4000 x 3000 plans with 500 points each: the time of a
// whole report (wall, and the CPU of the whole process, its worker threads too) and the
// peak resident memory of the process, which stays near one floor's plan and grid because
// floors are drawn one at a time. The map picture is coloured at the page's resolution;
// the baseline colours it at the plan's size and scales it down.
#include "report/Report.h"
#include "mapview/MapPicture.h"
#include "mapview/ShrinkPicture.h"
#include "report/PlanImage.h"
#include "report/ReportPages.h"
#include "report/SiteFixture.h"

#include "coverage/ColourView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QHashFunctions>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using namespace wabrin;

const std::filesystem::path& Site() {
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path() / "wabrin-report-bench";
        std::filesystem::create_directories(d);
        test::SiteShape shape;
        shape.floors = 10;
        shape.width = 4000;
        shape.height = 3000;
        shape.points = 500;
        test::WriteSite(d, shape);
        return d;
    }();
    return dir;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_ReportTenFloors(benchmark::State& state) {
    const std::string project = (Site() / "site.wabrin").string();
    const std::string pdf = (Site() / "report.pdf").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteSiteReport(project, ReportOptions{}, pdf));
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["pdf_MB"] = std::filesystem::file_size(pdf) / 1e6;
}
BENCHMARK(BM_ReportTenFloors)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One floor's map picture: coloured at the page's size, against coloured at the plan's
// size and scaled down (what the tool's PNG does, then a smooth scale).
struct MapInputs {
    QImage plan{4000, 3000, QImage::Format_RGB32};
    CCoverageGrid grid{GridOnPlan(4000, 3000, 4), 150};
    QSize page = CReportPages::MapPixels(CReportPages::MapPlace(QSize(4000, 3000)));
    MapInputs() {
        plan.fill(Qt::white);
        std::vector<GridSample> samples;
        for (int i = 0; i < 500; ++i)
            samples.push_back({(i * 7919) % 4000, (i * 104729) % 3000, -40.0 - i % 50});
        grid.SetSamples(samples);
    }
};

void BM_MapAtPageSize(benchmark::State& state) {
    static MapInputs in;
    const CColourScale scale;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RenderFloorMap(in.plan, in.grid.Values(), in.grid.Size(), scale, in.page));
}
BENCHMARK(BM_MapAtPageSize)->Unit(benchmark::kMillisecond);

void BM_MapAtPlanSizeThenScaled(benchmark::State& state) {
    static MapInputs in;
    const CColourScale scale;
    for (auto _ : state) {
        QImage map(in.plan.size(), QImage::Format_ARGB32);
        ColourView(in.grid.Values(), in.grid.Size(), scale, {0, 0, 1, map.width(), map.height()},
                   reinterpret_cast<std::uint32_t*>(map.bits()),
                   static_cast<std::size_t>(map.bytesPerLine() / 4));
        QImage picture = in.plan.convertToFormat(QImage::Format_ARGB32);
        QPainter(&picture).drawImage(0, 0, map);
        benchmark::DoNotOptimize(
            picture.scaled(in.page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}
BENCHMARK(BM_MapAtPlanSizeThenScaled)->Unit(benchmark::kMillisecond);

// A floor's plan of 4000 x 3000 as decoded (24 bits over the picture's bytes) brought to
// the page's size: averaged on its own rows (ScaledPlan), against Qt's smooth scaling of
// the same image, which converts it to 32 bits first.
const QImage& DecodedPlan() {
    static const QImage plan = [] {
        const auto dir = std::filesystem::temp_directory_path() / "wabrin-report-bench-plan";
        std::filesystem::create_directories(dir);
        test::WritePlan((dir / "plan.qpf").string(), 4000, 3000);
        return ReadPlan((dir / "plan.qpf").string()).value();
    }();
    return plan;
}

void BM_PlanToPageShrunk(benchmark::State& state) {
    const QImage& plan = DecodedPlan();
    const QSize page = CReportPages::MapPixels(CReportPages::MapPlace(plan.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(ShrinkPicture(plan, page, int(state.range(0))));
    state.counters["threads"] = double(state.range(0));
}
BENCHMARK(BM_PlanToPageShrunk)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(0)->UseRealTime();

void BM_PlanToPageQtSmooth(benchmark::State& state) {
    const QImage& plan = DecodedPlan();
    const QSize page = CReportPages::MapPixels(CReportPages::MapPlace(plan.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            plan.scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
BENCHMARK(BM_PlanToPageQtSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();

// One floor of 4000 x 3000 (before and after, 500 points each) as the report writes it,
// beside Qt's PDF writer putting the same floor's pictures, ready beforehand (the plan as
// read, its map coloured at the page's size), on a page: the floor of a report's cost.
void BM_ReportFloorBesidePdfWriter(benchmark::State& state) {
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path() / "wabrin-report-bench-floor";
        std::filesystem::create_directories(d);
        test::SiteShape shape;
        shape.width = 4000;
        shape.height = 3000;
        shape.points = 500;
        test::WriteSite(d, shape);
        return d;
    }();
    static MapInputs in;
    const std::string project = (dir / "site.wabrin").string();
    const std::string pdf = (dir / "report.pdf").string();
    const std::string plain = (dir / "plain.pdf").string();
    const QImage plan = ReadPlan((dir / "floor0.qpf").string()).value();
    const QImage map =
        RenderFloorMap(plan, in.grid.Values(), in.grid.Size(), CColourScale(), in.page);
    double reportMs = 0, writerMs = 0, reportCpuMs = 0, writerCpuMs = 0;
    const auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
               usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        double cpu0 = cpuMs();
        benchmark::DoNotOptimize(WriteSiteReport(project, ReportOptions{}, pdf));
        reportMs += clock.nsecsElapsed() / 1e6;
        reportCpuMs += cpuMs() - cpu0;
        clock.restart();
        cpu0 = cpuMs();
        {
            QPdfWriter writer(QString::fromStdString(plain));
            QPainter dc(&writer);
            const QRect page = dc.viewport();
            dc.drawImage(page, plan);
            writer.newPage();
            dc.drawImage(QRect(QPoint(0, 0), in.page.scaled(page.size(), Qt::KeepAspectRatio)),
                         map);
        }
        writerMs += clock.nsecsElapsed() / 1e6;
        writerCpuMs += cpuMs() - cpu0;
    }
    const double n = double(state.iterations());
    state.counters["reportMs"] = reportMs / n;
    state.counters["pdfWriterMs"] = writerMs / n;
    state.counters["ratio"] = reportMs / writerMs;
    state.counters["reportCpuMs"] = reportCpuMs / n;
    state.counters["pdfWriterCpuMs"] = writerCpuMs / n;
    state.counters["cpuRatio"] = reportCpuMs / writerCpuMs;
}
BENCHMARK(BM_ReportFloorBesidePdfWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QHashSeed::setDeterministicGlobalSeed();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
