// Who may open a survey data file when: readers never stand in a writer's way, a
// writer waits a moment for another writer, anything but a regular file is refused
// without waiting on it, and a new file's name is flushed with its folder.
#include "survey/SiteData.h"
#include "survey/SurveyFile.h"

#include "platform/Prompts.h"
#include "survey/SurveyFixtures.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Every folder flushed in this test program, as (device, inode): fsync is replaced
// here so that the tests can see which folders the survey code flushes.
std::mutex g_flushedLock;
std::vector<std::pair<dev_t, ino_t>> g_flushedFolders;

} // namespace

extern "C" int fsync(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::lock_guard<std::mutex> lock(g_flushedLock);
        g_flushedFolders.emplace_back(st.st_dev, st.st_ino);
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace wabrin {
namespace {

using test::Bytes;
using test::MakeSweep;
using test::ReadBytes;

class SurveyFileAccess : public test::CSurveyFileTest {
protected:
    // A second open file description holding the writer's lock, as another collector
    // storing into the same file would.
    int HoldWriterLock() {
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }
};

TEST_F(SurveyFileAccess, AReaderThatHoldsTheFileOpenDoesNotCostAStore) {
    CSiteData data(m_path, false);
    ASSERT_FALSE(data.m_bOpenFailed);
    CSurveyFile reader(m_path);
    SurveyLayout layout;
    ASSERT_TRUE(reader.Open(SurveyOpenMode::Read));
    ASSERT_TRUE(reader.ReadLayout(layout));

    EXPECT_TRUE(data.StoreSweep(MakeSweep(2, 3)));
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    EXPECT_EQ(data.GetPointCount(), 1);
}

TEST_F(SurveyFileAccess, AReaderReadsAFileAWriterHolds) {
    {
        CSiteData data(m_path, false);
        ASSERT_TRUE(data.StoreSweep(MakeSweep(1, 2)));
    }
    const int writer = HoldWriterLock();
    CSurveyFile reader(m_path);
    SurveyLayout layout;
    EXPECT_TRUE(reader.Open(SurveyOpenMode::Read));
    EXPECT_TRUE(reader.ReadLayout(layout));
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    ::close(writer);
}

TEST_F(SurveyFileAccess, AStoreWaitsForAnotherWriterToLetGo) {
    CSiteData data(m_path, false);
    ASSERT_FALSE(data.m_bOpenFailed);
    const int writer = HoldWriterLock();
    std::thread release([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(writer);
    });
    const Status stored = data.StoreSweep(MakeSweep(1, 2));
    release.join();
    EXPECT_TRUE(stored) << test::TextOf(stored);
    EXPECT_EQ(data.GetPointCount(), 1);
}

TEST_F(SurveyFileAccess, AStoreGivesUpOnAWriterThatKeepsTheFileAndLeavesItAlone) {
    CSiteData data(m_path, false);
    ASSERT_FALSE(data.m_bOpenFailed);
    const Bytes before = ReadBytes(m_path);
    const int writer = HoldWriterLock();
    const Status stored = data.StoreSweep(MakeSweep(1, 2));
    ::close(writer);
    EXPECT_EQ(test::TextOf(stored), "Cannot open '" + m_path + "': Device or resource busy.");
    EXPECT_EQ(ReadBytes(m_path), before);
    EXPECT_EQ(data.GetPointCount(), 0);
}

struct NotRegularCase {
    const char* name;
    const char* path; // nullptr: a FIFO in the test's folder
    SurveyOpenMode mode;
};
void PrintTo(const NotRegularCase& c, std::ostream* os) {
    *os << c.name;
}

class SurveyFileNotRegular : public SurveyFileAccess,
                             public ::testing::WithParamInterface<NotRegularCase> {};

TEST_P(SurveyFileNotRegular, IsRefusedWithoutWaitingOnIt) {
    const std::string path = GetParam().path ? GetParam().path : m_dir.File("pipe.wsd");
    if (!GetParam().path) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    CSurveyFile file(path);
    auto opened = std::async(std::launch::async, [&file, mode = GetParam().mode] {
        SurveyLayout layout;
        Status status = file.Open(mode);
        if (status)
            status = file.ReadLayout(layout);
        return status;
    });
    const bool bReturned = opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!bReturned) // let the stuck open go, so that the test can end
        ::close(::open(path.c_str(), O_RDWR | O_NONBLOCK));
    ASSERT_TRUE(bReturned) << "the open waited on the file";
    EXPECT_EQ(test::TextOf(opened.get()), "Cannot open '" + path + "': not a regular file.");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyFileNotRegular,
    ::testing::Values(NotRegularCase{"FifoRead", nullptr, SurveyOpenMode::Read},
                      NotRegularCase{"FifoReadWrite", nullptr, SurveyOpenMode::ReadWrite},
                      NotRegularCase{"FifoCreate", nullptr, SurveyOpenMode::Create},
                      NotRegularCase{"DeviceRead", "/dev/zero", SurveyOpenMode::Read}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurveyFileAccess, CreatingAFileFlushesItsFolder) {
    struct stat folder;
    ASSERT_EQ(::stat(m_dir.File("").c_str(), &folder), 0);
    {
        std::lock_guard<std::mutex> lock(g_flushedLock);
        g_flushedFolders.clear();
    }
    CSiteData data(m_path, false);
    ASSERT_FALSE(data.m_bOpenFailed);
    std::lock_guard<std::mutex> lock(g_flushedLock);
    EXPECT_NE(std::find(g_flushedFolders.begin(), g_flushedFolders.end(),
                        std::make_pair(folder.st_dev, folder.st_ino)),
              g_flushedFolders.end());
}

} // namespace
} // namespace wabrin
