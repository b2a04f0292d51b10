// The site view's paint at 1920 x 1080 with the sample plan and 10,000 survey points
// along a walked path in three scenes (steps of up to 12, 40 and 120 plan pixels), beside
// the same picture with every circle and dashed line drawn straight with QPainter; the
// paint for a new reading, which keeps the plan layer; and the time from start to a
// painted start-up view on the simulated board.
#include "QtBenchmarkMain.h"
#include "app/MainFrame.h"
#include "app/WabrinApp.h"
#include "link/ReceiverState.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "platform/Prompts.h"
#include "session/CollectorSession.h"
#include "survey/SiteData.h"
#include "ui/Markers.h"
#include "ui/PaintScene.h"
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

using namespace wabrin;

namespace {

constexpr int kPoints = 10000;
constexpr int kClientW = 1920, kClientH = 1080;

constexpr int kSteps[3] = {12, 40, 120};

struct PaintScene {
    QTemporaryDir dir;
    CScriptedPrompts prompts;
    CCollectorSession session; // before the view, which shows it
    std::unique_ptr<CSiteView> pView;
    std::string surveys[3]; // one walk per step size
    bool bReady = false;

    // Shows the walk of the given step size (none: no survey open).
    void Select(int nStep) {
        session.Survey().CloseDataFile();
        for (int i = 0; i < 3; ++i)
            if (kSteps[i] == nStep)
                session.Survey().OpenDataFile(surveys[i], true);
        pView->InvalidatePlanLayer();
    }
    void Deselect(int) { Select(0); }

    PaintScene() {
        SetPrompts(&prompts);
        pView = std::make_unique<CSiteView>(session);
        pView->resize(kClientW, kClientH);
        pView->show();
        const QSize frame = pView->size() - pView->viewport()->size();
        pView->resize(kClientW + frame.width(), kClientH + frame.height());
        QCoreApplication::processEvents();
        const QString plan = dir.filePath("sample.qpf");
        QFile::copy(QStringLiteral(WABRIN_SOURCE_DIR "/res/sample.qpf"), plan);
        prompts.m_files.push_back(plan.toStdString());
        pView->OnOpenProjection();
        session.Survey().SettlePlan(); // the plan is read on a thread of its own
        if (!session.Survey().ProjectionLoaded() ||
            pView->ClientSize() != QSize(kClientW, kClientH))
            return;
        bReady = true;
        const QImage& picture = session.Survey().Plan();
        for (int i = 0; i < 3; ++i) {
            const QString data = dir.filePath(QStringLiteral("walk%1.wsd").arg(kSteps[i]));
            test::WriteWalkedSurvey(data, picture.width(), picture.height(), kSteps[i]);
            surveys[i] = data.toStdString();
            const CSiteData walk(surveys[i], true);
            bReady = bReady && !walk.m_bOpenFailed && walk.GetPointCount() == kPoints;
        }
    }
};

PaintScene& Scene() {
    static PaintScene scene;
    return scene;
}

// The scene showing the walk of nStep (0: none), or nullptr after the benchmark was marked failed.
PaintScene* ReadyScene(benchmark::State& state, int nStep) {
    PaintScene& scene = Scene();
    if (!scene.bReady) {
        state.SkipWithError("the sample projection or the survey could not be loaded");
        return nullptr;
    }
    scene.Select(nStep);
    return &scene;
}

// A benchmark of the three walks, each step size its argument.
void ThreeWalks(benchmark::internal::Benchmark* pBenchmark) {
    for (const int nStep : kSteps)
        pBenchmark->Arg(nStep);
    pBenchmark->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

// The whole paint, plan layer included (as after a move, a zoom or a new point).
void BM_SiteViewPaint(benchmark::State& state) {
    const int nStep = static_cast<int>(state.range(0));
    PaintScene* pScene = ReadyScene(state, nStep);
    if (!pScene)
        return;
    PaintScene& scene = *pScene;
    for (auto _ : state) {
        scene.pView->InvalidatePlanLayer();
        benchmark::DoNotOptimize(scene.pView->Render().constBits());
    }
    // What the surveyor sees is the same as with the straight drawing.
    scene.pView->InvalidatePlanLayer();
    const long nDiffer =
        test::DifferingPixels(scene.pView->Render(), test::FullRender(*scene.pView));
    state.counters["differing_pixels"] = static_cast<double>(nDiffer);
    state.counters["points"] = kPoints;
    state.counters["circles_drawn"] = scene.pView->Markers().CirclesDrawn();
    state.counters["lines_drawn"] = scene.pView->Markers().LinesDrawn();
    scene.Deselect(nStep);
}
BENCHMARK(BM_SiteViewPaint)->Apply(ThreeWalks);

void BM_StraightPaint(benchmark::State& state) {
    const int nStep = static_cast<int>(state.range(0));
    PaintScene* pScene = ReadyScene(state, nStep);
    if (!pScene)
        return;
    PaintScene& scene = *pScene;
    for (auto _ : state)
        benchmark::DoNotOptimize(test::FullRender(*scene.pView).constBits());
    state.counters["points"] = kPoints;
    scene.Deselect(nStep);
}
BENCHMARK(BM_StraightPaint)->Apply(ThreeWalks);

// The paint for a new reading during a sweep: the plan layer is kept, the panels drawn.
void BM_ReadingPaint(benchmark::State& state) {
    PaintScene* pScene = ReadyScene(state, 12);
    if (!pScene)
        return;
    PaintScene& scene = *pScene;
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
    PaintScene* pScene = ReadyScene(state, 0); // no walk
    if (!pScene)
        return;
    PaintScene& scene = *pScene;
    for (auto _ : state) {
        scene.pView->InvalidatePlanLayer();
        benchmark::DoNotOptimize(scene.pView->Render().constBits());
    }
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
    return bench::RunQtBenchmarks(argc, argv, {}, [] {
        Scene().pView.reset();
        Scene().session.Survey().CloseDataFile();
        SetPrompts(nullptr);
    });
}
