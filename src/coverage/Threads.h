// Work split among the cores: one way for every part of the maps that runs on all of them.
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace wabrin {

// How many threads to split `parts` pieces of work among: the cores, at least one and at
// most one a piece.
inline int ThreadsFor(int parts) {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                      std::max(1, parts));
}

// work(t) for every t in 0..threads-1: t = 0 on the calling thread, each other on a thread
// of its own; returns when all have ended.
template <class F> void RunOnThreads(int threads, const F& work) {
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&work, t] { work(t); });
    work(0);
    for (std::thread& w : workers)
        w.join();
}

} // namespace wabrin
