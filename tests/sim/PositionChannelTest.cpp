// The position pipe of a simulated board in another process: lines X,Y arrive, anything
// else is skipped, and a pipe that is not there is a failure with its reason.
#include "sim/PositionChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wabrin {
namespace {

TEST(PositionChannel, LinesOfTwoNumbersArriveAndTheRestIsSkipped) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("wabrin-position-" + std::to_string(getpid())))
            .string();
    std::mutex mutex;
    std::vector<std::pair<double, double>> got;
    CPositionChannel channel;
    ASSERT_TRUE(channel.Open(path, [&](double x, double y) {
        std::lock_guard lock(mutex);
        got.emplace_back(x, y);
    }));
    EXPECT_TRUE(CPositionChannel::Send(path, 120, 340));
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("here\n7.5,9\n1,2,3\n", f);
        std::fclose(f);
    }
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(mutex);
            if (got.size() >= 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    channel.Close();
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{120, 340}, {7.5, 9}}));
    EXPECT_FALSE(std::filesystem::exists(path)); // removed on close
    const Status failed = CPositionChannel::Send(path, 1, 2);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().Text(), "Cannot open the pipe '" + path + "': No such file or directory.");
}

} // namespace
} // namespace wabrin
