// The board link over a real pseudo-terminal: how soon a command reaches the wire,
// what an idle link costs, and how a whole sweep of 26 channels x 100 records gets
// through, unpaced and at line rate. The communication thread's poll() wait is
// compared with the straightforward loop that sleeps 5 ms between looks.
#include "link/Com.h"
#include "link/CommThread.h"
#include "link/Frame.h"
#include "link/ReceiverState.h"
#include "link/Sweep.h"
#include "link/TransmitBuffer.h"
#include "platform/Profile.h"
#include "sim/PseudoTerminal.h"
#include "sim/SimBoard.h"
#include "sim/SimBoardRunner.h"
#include "survey/BoardRecord.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wabrin {
namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock duration to seconds as a double; both the manual iteration times and the
// idle CPU ratio use it.
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The straightforward thread for comparison: look at the mailbox, sleep 5 ms.
class CSleepLoopLink {
public:
    // The worker starts at construction. It writes a frame as soon as Take hands one over and
    // sleeps 5 ms only when the mailbox was empty, so a command can wait up to about one sleep
    // before reaching the wire. The result of write is discarded.
    CSleepLoopLink(int fd, CTransmitBuffer& transmit) : m_fd(fd), m_transmit(transmit) {
        m_thread = std::thread([this] {
            std::vector<std::uint8_t> frame;
            while (!m_bStop) {
                if (m_transmit.Take(frame))
                    (void)!write(m_fd, frame.data(), frame.size());
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The flag is set before join, so the loop ends only after its current sleep or write, up to
    // about 5 ms later.
    ~CSleepLoopLink() {
        m_bStop = true;
        m_thread.join();
    }

private:
    int m_fd;
    CTransmitBuffer& m_transmit;
    // Atomic because the destructor sets it on one thread while the worker's loop reads it on
    // another.
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

// Points CCom at the pseudo-terminal's slave side through the port override, then clears the
// override so later CCom objects open their usual port. If Open fails, com is left unopened.
// Members are destroyed in reverse order, so com closes before pty.
struct Line {
    Line() {
        if (!pty.Open())
            return;
        CCom::SetPortOverride(pty.SlavePath());
        (void)com.OpenPort();
        CCom::SetPortOverride("");
    }
    CPseudoTerminal pty;
    CCom com;
    CReceiverState receiver;
    CTransmitBuffer transmit;
};

// Drains n bytes from the master side and discards them. Each read asks for at most n - got bytes,
// so bytes of any following frame stay unread. poll limits each wait to 1 s, but the loop ends
// only when all n bytes have come.
void ReadExactly(int fd, std::size_t n) {
    std::uint8_t buffer[256];
    std::size_t got = 0;
    while (got < n) {
        pollfd pfd{fd, POLLIN, 0};
        poll(&pfd, 1, 1000);
        ssize_t r = read(fd, buffer, std::min(sizeof buffer, n - got));
        if (r > 0)
            got += static_cast<std::size_t>(r);
    }
}

// Takes the samples by value because it sorts them. With 2000 samples the median is element 1000
// and p99 is element 1980; with 400 samples they are elements 200 and 396.
void ReportPercentiles(benchmark::State& state, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    state.counters["median_ms"] = us[us.size() / 2] / 1000;
    state.counters["p99_ms"] = us[us.size() * 99 / 100] / 1000;
}

// SendCommand until the frame's last byte is read on the other side.
void CommandToWire(benchmark::State& state, bool bPoll) {
    // Only one link drives the port at a time: either the started CCommThread or the sleep loop,
    // which writes to the same handle, com.m_hPort.
    Line line;
    CCommThread thread(line.com, line.receiver, line.transmit);
    std::unique_ptr<CSleepLoopLink> pSleepLoop;
    if (bPoll)
        thread.Start();
    else
        pSleepLoop = std::make_unique<CSleepLoopLink>(line.com.m_hPort, line.transmit);
    std::vector<double> us;
    // Each sample runs from queueing the command to reading its 6 bytes on the master side. The
    // pause afterwards grows with the sample count: 501 µs after the first sample, wrapping every
    // 700 samples. Commands therefore fall at different points of the sleep loop's 5 ms cycle.
    for (auto _ : state) {
        auto start = Clock::now();
        SendCommand(0, nullptr, 1, line.transmit);
        ReadExactly(line.pty.MasterFd(), 6);
        double elapsed = Seconds(Clock::now() - start);
        // Required by UseManualTime; the pause after the read is left out of the measured time.
        state.SetIterationTime(elapsed);
        us.push_back(elapsed * 1e6);
        // A quiet line between commands, as between a surveyor's taps.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + us.size() % 700));
    }
    ReportPercentiles(state, us);
}
// The poll link gets 2000 commands and the sleep loop 400, since each of the loop's commands can
// cost up to 5 ms.
BENCHMARK_CAPTURE(CommandToWire, poll, true)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CommandToWire, sleep_5ms, false)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

// User plus system CPU of the whole process, all its threads, in seconds. Seconds and microseconds
// are added as separate fields.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU of the idle link over 10 s (the benchmark's own thread sleeps meanwhile).
void IdleLinkCpu(benchmark::State& state, bool bPoll) {
    // The link is built inside the iteration, so it is stopped when the iteration ends.
    Line line;
    for (auto _ : state) {
        CCommThread thread(line.com, line.receiver, line.transmit);
        std::unique_ptr<CSleepLoopLink> pSleepLoop;
        if (bPoll)
            thread.Start();
        else
            pSleepLoop = std::make_unique<CSleepLoopLink>(line.com.m_hPort, line.transmit);
        // The benchmark's own thread is asleep during the measurement, so the CPU difference is
        // mostly the link's. For example, 0.05 s of CPU over 10 s of wall time gives 0.5 percent
        // of a core.
        double cpu = ProcessCpuSeconds();
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double wall = Seconds(Clock::now() - start);
        state.counters["cpu_percent_of_core"] = 100 * (ProcessCpuSeconds() - cpu) / wall;
    }
}
BENCHMARK_CAPTURE(IdleLinkCpu, poll, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleLinkCpu, sleep_5ms, false)->Iterations(1)->Unit(benchmark::kSecond);

// Reacts only to kNotifySweepDone. m_bDone is set under the mutex and tested by the wait's
// predicate, so a notification that comes before Wait is not lost. Once set, the flag stays true.
class CSweepWaiter : public CNotifyTarget {
public:
    void PostNotify(unsigned wParam) override {
        if (wParam != kNotifySweepDone)
            return;
        std::lock_guard lock(m_mutex);
        m_bDone = true;
        m_done.notify_all();
    }
    // Returns false if no sweep finished within the timeout.
    bool Wait(std::chrono::seconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, timeout, [&] { return m_bDone; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
};

// The bytes the board sends for one sweep command: the sweep's wire time.
std::size_t SweepBytes(std::uint64_t nSeed, const std::vector<std::uint8_t>& command) {
    // Replays the command the runner received on a fresh CSimBoard and totals the sizes of all its
    // frames. The caller passes seed 3, the same as the runner's.
    CSimBoard twin(nSeed);
    twin.Receive(command.data(), command.size());
    std::size_t bytes = 0;
    std::vector<std::uint8_t> frame;
    while (twin.NextFrame(frame))
        bytes += frame.size();
    return bytes;
}

// 26 channels x 100 records from the simulated board into ReceiverState.
void WholeSweep(benchmark::State& state, bool bPaced) {
    // All 26 ScanList entries set to 1 make up the selection held by scope for the whole run. They
    // match the 26 slots checked below.
    CMemoryProfile selection;
    for (int i = 0; i < 26; ++i)
        selection.WriteProfileInt("QelWabrin", "ScanList" + std::to_string(i), 1);
    CProfileScope scope(selection);
    std::uint64_t frames = 0;
    bool bComplete = true;
    double wireSeconds = 0;
    double sweepSeconds = 0;
    for (auto _ : state) {
        CSimBoardRunner board(3);
        const Result<std::string> path = board.Start(bPaced);
        // If Start failed, the override gets an empty path. The override is cleared right after
        // OpenPort.
        CCom::SetPortOverride(path ? path.value() : std::string());
        CCom com;
        (void)com.OpenPort();
        CCom::SetPortOverride("");
        CReceiverState receiver;
        CTransmitBuffer transmit;
        CSweepWaiter waiter;
        // The target is set before the thread starts, so the done notification cannot come before
        // there is a receiver for it.
        receiver.SetNotifyTarget(&waiter);
        CCommThread thread(com, receiver, transmit);
        thread.Start();

        auto start = Clock::now();
        // False if StartSweep fails or no done notification arrives within 60 s. The &= keeps any
        // failure from any iteration.
        bComplete &= StartSweep(receiver, transmit).ok() && waiter.Wait(std::chrono::seconds(60));
        sweepSeconds = Seconds(Clock::now() - start);
        state.SetIterationTime(sweepSeconds);
        // Stopped before PacketsDispatched is read and the sweep is copied, so neither changes
        // afterwards.
        thread.Stop();
        frames += thread.PacketsDispatched();
        // None lost: every record index of every channel arrived.
        CompletedSweep sweep = receiver.CopyCompletedSweep();
        for (int slot = 0; slot < 26; ++slot)
            for (int index = 0; index < 100; ++index)
                bComplete &= RecordIndex(sweep.Record(slot, index)) == index;
        // 26 channels x 100 records = 2600.
        bComplete &= receiver.Readout().recordCount == 2600;
        wireSeconds =
            double(SweepBytes(3, board.ReceivedBytes())) / CSimBoardRunner::kBytesPerSecond;
    }
    // kIsRate divides the frame total by the run's time, giving frames per second.
    state.counters["frames_per_s"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_sweep"] = double(frames) / double(state.iterations());
    state.counters["none_lost"] = bComplete ? 1 : 0;
    if (bPaced) {
        state.counters["wire_s"] = wireSeconds;
        state.counters["sweep_s"] = sweepSeconds;
        // Example: 10 s on the wire and a 10.5 s sweep give 5 percent.
        state.counters["over_wire_percent"] = 100 * (sweepSeconds - wireSeconds) / wireSeconds;
    }
}
BENCHMARK_CAPTURE(WholeSweep, unpaced, false)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeSweep, paced, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace wabrin

BENCHMARK_MAIN();
