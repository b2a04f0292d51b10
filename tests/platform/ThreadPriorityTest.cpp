// Background work is lowered thread by thread: the thread that asks, and the threads it
// starts to split its work, run below the window's thread, which keeps its priority.
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <thread>

namespace wabrin {
namespace {

TEST(ThreadPriority, OnlyTheLoweredThreadAndTheThreadsItStartsRunBelowTheCaller) {
    const int window = ThisThreadNice();
    int worker = window, helper = window;
    bool bLowered = false;
    std::thread([&] {
        bLowered = LowerThisThreadPriority();
        worker = ThisThreadNice();
        std::thread([&] { helper = ThisThreadNice(); }).join();
    }).join();
    ASSERT_TRUE(bLowered);
    EXPECT_EQ(ThisThreadNice(), window);
    EXPECT_EQ(worker, std::min(window + kBackgroundNice, 19));
    EXPECT_EQ(helper, worker);
}

} // namespace
} // namespace wabrin
