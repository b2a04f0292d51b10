// The main of a benchmark that makes widgets: a Qt application on the offscreen platform
// (unless another is chosen), then the benchmarks.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

namespace wabrin::bench {

// before runs once the application exists (a scene made ahead of the timing), after once
// the benchmarks are done (what must go before the application does).
inline int RunQtBenchmarks(int argc, char** argv, const std::function<void()>& before = {},
                           const std::function<void()>& after = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (before)
        before();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after)
        after();
    return 0;
}

} // namespace wabrin::bench
