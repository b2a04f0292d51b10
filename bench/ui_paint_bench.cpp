// The site view's paint at 1920 x 1080 with the sample plan and 10,000 survey points
// along a walked path in three scenes (steps of up to 12, 40 and 120 plan pixels), beside
// the same picture with every circle and dashed line drawn straight with QPainter; the
// paint for a new reading, which keeps the plan layer; and the time from start to a
// painted start-up view on the simulated board.
#include "app/MainFrame.h"
#include "app/WabrinApp.h"
#include "link/ReceiverState.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "ui/Markers.h"
#include "ui/Panels.h"
#include "ui/SiteView.h"
#include "ui/WabrinView.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <random>

using namespace wabrin;

namespace {

constexpr int kPoints = 10000;
constexpr int kClientW = 1920, kClientH = 1080;

void PutLe(QByteArray& out, std::uint64_t value, int n) {
    for (int i = 0; i < n; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A survey data file of kPoints points, each of one channel and one record, walked
// across the plan in steps of up to nStep pixels with the power drifting through every band.
void WriteWalkedSurvey(const QString& path, int nPlanW, int nPlanH, int nStep) {
    QByteArray file;
    PutLe(file, 25, 4);
    file.append(" DSW", 4);
    PutLe(file, 1, 2);
    PutLe(file, 0, 2);
    PutLe(file, 0, 1);
    PutLe(file, 0, 8);
    PutLe(file, 25, 4);
    PutLe(file, 45, 4);
    PutLe(file, 37, 4);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-nStep, nStep);
    int x = nPlanW / 2, y = nPlanH / 2, power = -60 * 16;
    for (int i = 0; i < kPoints; ++i) {
        x = std::clamp(x + step(random), 0, nPlanW);
        y = std::clamp(y + step(random), 0, nPlanH);
        power = std::clamp(power + step(random) * 96 / nStep, -110 * 16, -20 * 16);
        file.append(QByteArray(37, '\0'));
        PutLe(file, static_cast<std::uint16_t>(x), 2);
        PutLe(file, static_cast<std::uint16_t>(y), 2);
        PutLe(file, 1, 2); // records per channel
        PutLe(file, 1, 1); // channels
        PutLe(file, 0, 1); // live
        PutLe(file, 48240, 4);
        file.append(QByteArray(31, '\0'));
        PutLe(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(power)), 2);
    }
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(file);
}

constexpr int kSteps[3] = {12, 40, 120};

struct PaintScene {
    QTemporaryDir dir;
    CScriptedPrompts prompts;
    std::unique_ptr<CSiteView> pView;
    std::unique_ptr<CSiteData> surveys[3]; // one walk per step size
    bool bReady = false;

    // Shows the walk of the given step size.
    void Select(int nStep) {
        for (int i = 0; i < 3; ++i)
            if (kSteps[i] == nStep && surveys[i])
                std::swap(pView->m_pSiteData, surveys[i]);
        pView->InvalidatePlanLayer();
    }
    void Deselect(int nStep) { Select(nStep); }

    PaintScene() {
        SetPrompts(&prompts);
        pView = std::make_unique<CSiteView>();
        pView->resize(kClientW, kClientH);
        pView->show();
        const QSize frame = pView->size() - pView->viewport()->size();
        pView->resize(kClientW + frame.width(), kClientH + frame.height());
        QCoreApplication::processEvents();
        const QString plan = dir.filePath("sample.qpf");
        QFile::copy(QStringLiteral(WABRIN_SOURCE_DIR "/res/sample.qpf"), plan);
        prompts.m_files.push_back(plan.toStdString());
        pView->OnOpenProjection();
        if (!pView->m_bProjectionLoaded || pView->ClientSize() != QSize(kClientW, kClientH))
            return;
        bReady = true;
        for (int i = 0; i < 3; ++i) {
            const QString data = dir.filePath(QStringLiteral("walk%1.wsd").arg(kSteps[i]));
            WriteWalkedSurvey(data, pView->m_bmpPlan.width(), pView->m_bmpPlan.height(), kSteps[i]);
            surveys[i] = std::make_unique<CSiteData>(data.toStdString(), true);
            bReady = bReady && !surveys[i]->m_bOpenFailed && surveys[i]->GetPointCount() == kPoints;
        }
        pView->m_bDataFileOpen = true;
    }
};

PaintScene& Scene() {
    static PaintScene scene;
    return scene;
}

// The same paint with each circle and each dashed line drawn straight with QPainter.
QImage StraightPaint(CSiteView& view) {
    const QSize client = view.ClientSize();
    const int W = client.width(), H = client.height();
    QImage picture(W, H, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter dc(&picture);
    QFont font(QStringLiteral("System"));
    font.setPixelSize(PointFontPixels(80, view.logicalDpiY()));
    dc.setFont(font);
    PlanRect dest{0, 0, W, H};
    PlanRect source{};
    g_plan.ClipToPicture(dest, source);
    dc.drawImage(
        QRect(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top), view.m_bmpPlan,
        QRect(source.left, source.top, source.right - source.left, source.bottom - source.top));
    dc.setPen(DashPen());
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(Qt::white);
    const PlanWindow window{g_plan.ViewLeft(), g_plan.ViewRight(), g_plan.ViewTop(),
                            g_plan.ViewBottom()};
    CSiteData& data = *view.m_pSiteData;
    CMarkerPainter::DrawDirect(dc, window, client, data.GetPointCount(),
                               [&](int i) { return data.GetPointAt(i); });
    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    dc.drawImage(W / 2 - 16, H / 2 - 16, view.m_bmpMarker);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    PanelValues values;
    values.readout = g_receiverState.Readout();
    values.bDataFileOpen = true;
    values.nPointCount = data.GetPointCount();
    values.strDataFileName = data.m_strFileName;
    values.nDataFileLength = data.m_nFileLength;
    values.bProjectionLoaded = true;
    values.strProjectionName = g_projection.FileName();
    values.nProjectionLength = g_projection.FileLength();
    values.nZoom = g_plan.Zoom();
    dc.setBackgroundMode(Qt::OpaqueMode);
    DrawReadoutPanel(dc, W, values);
    DrawStatusBand(dc, W, H, values);
    return picture;
}

// The whole paint, plan layer included (as after a move, a zoom or a new point).
void BM_SiteViewPaint(benchmark::State& state) {
    PaintScene& scene = Scene();
    if (!scene.bReady) {
        state.SkipWithError("the sample projection or the survey could not be loaded");
        return;
    }
    const int nStep = static_cast<int>(state.range(0));
    scene.Select(nStep);
    for (auto _ : state) {
        scene.pView->InvalidatePlanLayer();
        benchmark::DoNotOptimize(scene.pView->Render().constBits());
    }
    // What the surveyor sees is the same as with the straight drawing.
    scene.pView->InvalidatePlanLayer();
    const QImage fast = scene.pView->Render();
    const QImage straight = StraightPaint(*scene.pView);
    long nDiffer = 0;
    for (int y = 0; y < fast.height(); ++y)
        for (int x = 0; x < fast.width(); ++x)
            nDiffer += fast.pixel(x, y) != straight.pixel(x, y);
    state.counters["differing_pixels"] = static_cast<double>(nDiffer);
    state.counters["points"] = kPoints;
    state.counters["circles_drawn"] = scene.pView->Markers().CirclesDrawn();
    state.counters["lines_drawn"] = scene.pView->Markers().LinesDrawn();
    scene.Deselect(nStep);
}
BENCHMARK(BM_SiteViewPaint)
    ->Arg(12)
    ->Arg(40)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_StraightPaint(benchmark::State& state) {
    PaintScene& scene = Scene();
    if (!scene.bReady) {
        state.SkipWithError("the sample projection or the survey could not be loaded");
        return;
    }
    const int nStep = static_cast<int>(state.range(0));
    scene.Select(nStep);
    for (auto _ : state)
        benchmark::DoNotOptimize(StraightPaint(*scene.pView).constBits());
    state.counters["points"] = kPoints;
    scene.Deselect(nStep);
}
BENCHMARK(BM_StraightPaint)
    ->Arg(12)
    ->Arg(40)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The paint for a new reading during a sweep: the plan layer is kept, the panels drawn.
void BM_ReadingPaint(benchmark::State& state) {
    PaintScene& scene = Scene();
    if (!scene.bReady) {
        state.SkipWithError("the sample projection or the survey could not be loaded");
        return;
    }
    scene.Select(12);
    scene.pView->Render();
    const int nBuilds = scene.pView->PlanLayerBuilds();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.pView->Render().constBits());
    state.counters["layer_builds"] = scene.pView->PlanLayerBuilds() - nBuilds;
    scene.Deselect(12);
}
BENCHMARK(BM_ReadingPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The view without its survey: the plan, the centre marker and the panels, all drawn.
void BM_SiteViewPaintPlanOnly(benchmark::State& state) {
    PaintScene& scene = Scene();
    if (!scene.bReady) {
        state.SkipWithError("the sample projection or the survey could not be loaded");
        return;
    }
    scene.pView->m_bDataFileOpen = false;
    for (auto _ : state) {
        scene.pView->InvalidatePlanLayer();
        benchmark::DoNotOptimize(scene.pView->Render().constBits());
    }
    scene.pView->m_bDataFileOpen = true;
}
BENCHMARK(BM_SiteViewPaintPlanOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Counts the paints a widget receives.
class CPaintCounter : public QObject {
public:
    int m_nPaints = 0;
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

void BM_StartToPaintedStartupView(benchmark::State& state) {
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    for (auto _ : state) {
        g_receiverState.Reset();
        AppOptions options;
        options.bSimulate = true;
        CWabrinApp app(options, /*bPacedSimulation=*/true);
        CPaintCounter counter;
        if (!app.InitInstance()) {
            state.SkipWithError("the collector did not start");
            return;
        }
        app.MainFrame()->StartupView()->installEventFilter(&counter);
        while (counter.m_nPaints == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        app.ExitInstance();
        state.ResumeTiming();
    }
    state.counters["messages"] = static_cast<double>(prompts.m_messages.size());
}
BENCHMARK(BM_StartToPaintedStartupView)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scene().pView.reset();
    for (auto& survey : Scene().surveys)
        survey.reset();
    SetPrompts(nullptr);
    return 0;
}
