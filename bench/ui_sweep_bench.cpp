// The collector's CPU over a paced 26-channel sweep, with 10,000 survey points on the plan
// and with an empty survey. The collector is the real one (CWabrinApp with its main
// frame, site view, communication thread and notifications, on the offscreen platform at
// 1280 x 800); the board is `wabrin-tool board simulate` in a process of its own, paced
// at the line rate, so this process's CPU time (getrusage) is the collector's alone. The
// wait sleeps in the event loop; a variant spends 5 ms more CPU in every paint on purpose,
// to show the figure follows what the collector does.
#include "QtBenchmarkMain.h"
#include "app/MainFrame.h"
#include "app/WabrinApp.h"
#include "link/ChannelTable.h"
#include "link/ReceiverState.h"
#include "platform/Prompts.h"
#include "platform/SettingsProfile.h"
#include "survey/SiteData.h"
#include "ui/PaintScene.h"
#include "ui/SiteView.h"
#include "ui/WabrinView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

using namespace wabrin;

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The simulated board in its own process; its pseudo-terminal's path.
struct Board {
    pid_t pid = -1;
    std::string strPath;
    Board() {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char* tool = WABRIN_BINARY_DIR "/tools/wabrin-tool";
        char* argv[] = {const_cast<char*>(tool), const_cast<char*>("board"),
                        const_cast<char*>("simulate"), nullptr};
        if (posix_spawn(&pid, tool, &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            strPath += c;
        close(out[0]);
    }
    ~Board() {
        if (pid > 0) {
            kill(pid, SIGINT);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Runs the event loop, asleep between events, until done holds after a board message the
// view handles, or nMs have passed. (A loop of processEvents returns at once when no event
// waits, and would keep a core busy whatever the collector does.)
void WaitFor(CSiteView* pView, const std::function<bool()>& done, int nMs) {
    if (done())
        return;
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    if (pView)
        QObject::connect(pView, &CSiteView::boardNotified, &loop, [&] {
            if (done())
                loop.quit();
        });
    loop.exec();
}

// With a slower paint on purpose: each paint of the view also spends this much CPU, so
// the benchmark shows it can tell a collector that repaints more.
class CSlowPaint : public QObject {
public:
    explicit CSlowPaint(double ms) : m_ms(ms) {}
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        if (pEvent->type() == QEvent::Paint && m_ms > 0) {
            timespec t0{}, t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
            do
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            while ((t.tv_sec - t0.tv_sec) * 1e3 + (t.tv_nsec - t0.tv_nsec) / 1e6 < m_ms);
        }
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    double m_ms;
};

void BM_SweepCpu(benchmark::State& state) {
    const bool bPoints = state.range(0) != 0;
    const double slowPaintMs = static_cast<double>(state.range(1));
    QTemporaryDir dir;
    CSettingsProfile profile(dir.filePath("profile.ini"));
    SetProfile(&profile);
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    for (int i = 0; i < 26; ++i)
        WriteChannelSelection(i, 1);
    Board board;
    if (board.pid <= 0 || board.strPath.empty()) {
        state.SkipWithError("the simulated board did not start");
        SetProfile(nullptr);
        return;
    }
    g_receiverState.Reset();
    AppOptions options;
    options.strPort = board.strPath;
    CWabrinApp app(options, /*bPacedSimulation=*/true);
    if (!app.InitInstance()) {
        state.SkipWithError("the collector did not start");
        SetProfile(nullptr);
        return;
    }
    app.MainFrame()->showNormal();
    app.MainFrame()->resize(1280, 800);
    emit app.MainFrame()->StartupView()->tapped();
    QCoreApplication::processEvents();
    CSiteView& view = *app.MainFrame()->SiteView();
    const QString plan = dir.filePath("sample.qpf");
    QFile::copy(QStringLiteral(WABRIN_SOURCE_DIR "/res/sample.qpf"), plan);
    prompts.m_files.push_back(plan.toStdString());
    view.OnOpenProjection();
    view.Session().Survey().SettlePlan(); // the plan is read on a thread of its own
    const QString data = dir.filePath("survey.wsd");
    if (bPoints) {
        test::WriteWalkedSurvey(data, view.Session().Survey().Plan().width(), view.Session().Survey().Plan().height(), 12);
        prompts.m_answers.push_back(MsgResult::Yes);
    } else {
        prompts.m_answers.push_back(MsgResult::No);
    }
    prompts.m_files.push_back(data.toStdString());
    view.OnOpenDataFile();
    const int nBefore = view.Session().Survey().Data() ? view.Session().Survey().Data()->GetPointCount() : -1;
    if (nBefore != (bPoints ? 10000 : 0)) {
        state.SkipWithError("the survey did not open");
        app.ExitInstance();
        SetProfile(nullptr);
        return;
    }
    WaitFor(nullptr, [] { return false; }, 1500); // the handshake and the first paints
    CSlowPaint slow(slowPaintMs);
    view.viewport()->installEventFilter(&slow);

    double cpu = 0, wall = 0;
    int nReadings = 0;
    for (auto _ : state) {
        const int nPoints = view.Session().Survey().Data()->GetPointCount();
        const QSize client = view.ClientSize();
        QElapsedTimer timer;
        const double cpu0 = CpuSeconds();
        timer.start();
        view.OnLButtonDown(QPoint(client.width() / 2, client.height() / 2));
        WaitFor(&view, [&] { return view.Session().Survey().Data()->GetPointCount() > nPoints; }, 300000);
        wall += double(timer.nsecsElapsed()) / 1e9;
        cpu += CpuSeconds() - cpu0;
        nReadings += g_receiverState.Readout().recordCount;
    }
    state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall;
    state.counters["sweep_s"] = wall / double(state.iterations());
    state.counters["channels"] = g_receiverState.Readout().channelCount;
    state.counters["layer_builds"] = view.PlanLayerBuilds();
    state.counters["paints"] = slow.m_nPaints;
    app.ExitInstance();
    SetProfile(nullptr);
}
BENCHMARK(BM_SweepCpu)
    ->ArgNames({"points10k", "slow_paint_ms"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 5})
    ->Args({1, 5})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunQtBenchmarks(argc, argv);
}
