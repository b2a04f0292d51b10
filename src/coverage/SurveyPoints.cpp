/*
 * Reads a survey data file one point at a time, either on the caller's thread through a point walk
 * or on several threads in runs whose results still come out in file order. The walk hands a
 * point's scan records over in pieces, and a collector turns them into one SurveyPoint per
 * callback. The sampler builds on either pass. It measures each new position at once from that
 * point's own scans and records only the file offsets of later points at the same position. At
 * Finish it reads those points again to pool their readings.
 */
#include "coverage/SurveyPoints.h"

#include "coverage/MetricError.h"
#include "survey/PointWalk.h"
#include "survey/StoredPoint.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace wabrin {
namespace {

// Turns the walk's calls into one SurveyPoint per callback. For each point the calls must come as
// BeginPoint, then Scans any number of times, then EndPoint. It holds a reference to f, so f must
// outlive the collector.
class CPointCollector {
public:
    CPointCollector(const SurveyLayout& layout, const std::function<void(const SurveyPoint&)>& f)
        : m_nStride(layout.scanRecordSize), m_f(f) {}
    void BeginPoint(std::uint64_t offset, const PointRecord& record) {
        m_point.offset = offset;
        m_point.record = record;
        m_point.scans = {nullptr, 0, m_nStride};
        m_records.clear();
    }
    // A point that comes in one run is used where the walk read it; one in several runs
    // is gathered here.
    void Scans(const std::uint8_t* first, std::uint32_t index, std::uint32_t count) {
        // A point delivered whole in its first piece is passed on pointing into the walk's own
        // buffer, with no copy.
        if (index == 0 && count == m_point.record.ScanRecordCount()) {
            m_point.scans = {first, count, m_nStride};
            return;
        }
        m_records.insert(m_records.end(), first, first + std::size_t{count} * m_nStride);
        // The span is set again after every insert, because growing m_records can move its data.
        m_point.scans = {m_records.data(), m_records.size() / m_nStride, m_nStride};
    }
    void EndPoint(bool bComplete) {
        m_point.bComplete = bComplete;
        m_f(m_point);
        // The index counts every point passed on, including one the file cuts short.
        ++m_point.index;
    }

private:
    std::size_t m_nStride;
    const std::function<void(const SurveyPoint&)>& m_f;
    SurveyPoint m_point;
    std::vector<std::uint8_t> m_records;
};

// The threads of ForEachSurveyPointInRuns: whose turn it is to read a run and to be
// done with one, and where the next run begins.
class CRunPass {
public:
    CRunPass(int fd, const SurveyLayout& layout, std::uint64_t length, std::size_t runBytes,
             const std::function<void(int, const SurveyPoint&)>& visit,
             const std::function<void(int)>& done)
        : m_nFd(fd), m_layout(layout), m_nLength(length), m_nRunBytes(runBytes), m_visit(visit),
          m_done(done), m_nNextStart(layout.dataStart) {}

    // Runs thread, thread + threads, ... until the last.
    void Work(int thread, int threads) {
        LargeBuffer buffer;
        // Thread t takes runs t, t + threads, and so on. With 3 threads, thread 1 takes runs 1, 4,
        // 7.
        for (std::size_t run = static_cast<std::size_t>(thread);;
             run += static_cast<std::size_t>(threads)) {
            std::uint64_t start;
            std::uint32_t index;
            {
                std::unique_lock lock(m_mutex);
                // Reads go strictly in run order, because a run's start is known only once the run
                // before it has been read. Threads whose runs lie past the last one wake on m_bEnd
                // and return.
                m_turn.wait(lock, [&] { return m_nReadTurn == run || m_bEnd; });
                if (m_bEnd)
                    return;
                start = m_nNextStart;
                index = m_nNextIndex;
            }
            // The read happens outside the lock. Only reading is serialized; visits of different
            // runs overlap.
            const PointRun points =
                ReadPointRun(m_nFd, m_layout, start, m_nLength, m_nRunBytes, buffer);
            {
                std::lock_guard lock(m_mutex);
                m_nNextStart = start + points.bytes;
                m_nNextIndex = index + points.points;
                m_nReadTurn = run + 1;
                // Setting the end flag with the read turn releases the threads waiting for runs
                // that do not exist.
                m_bEnd = points.bLast;
                if (points.error)
                    m_nError = points.error;
            }
            m_turn.notify_all();
            Visit(thread, buffer.data(), start, index, points);
            {
                std::unique_lock lock(m_mutex);
                // A thread calls done only after every earlier run's done has returned, so done
                // output keeps file order.
                m_turn.wait(lock, [&] { return m_nDoneTurn == run; });
            }
            // done runs outside the lock, so other threads keep reading and visiting meanwhile.
            m_done(thread);
            {
                std::lock_guard lock(m_mutex);
                m_nDoneTurn = run + 1;
            }
            m_turn.notify_all();
            if (points.bLast)
                return;
        }
    }
    int Error() const { return m_nError; } // once the threads are joined

private:
    void Visit(int thread, const std::uint8_t* p, std::uint64_t offset, std::uint32_t index,
               const PointRun& run) const {
        SurveyPoint point;
        point.index = index;
        const auto visit = [&](std::size_t bytes, bool bComplete) {
            point.offset = offset;
            point.record = DecodePointRecord(p);
            point.bComplete = bComplete;
            const std::size_t records =
                bComplete ? point.record.ScanRecordCount()
                          : (bytes - m_layout.pointRecordSize) / m_layout.scanRecordSize;
            point.scans = {p + m_layout.pointRecordSize, records, m_layout.scanRecordSize};
            m_visit(thread, point);
            ++point.index;
        };
        for (std::uint32_t i = 0; i < run.points; ++i) {
            // Each whole point's length comes from the scan count in its own record, and p and
            // offset move on by that length.
            const std::size_t bytes =
                m_layout.pointRecordSize +
                std::size_t{DecodePointRecord(p).ScanRecordCount()} * m_layout.scanRecordSize;
            visit(bytes, true);
            p += bytes;
            offset += bytes;
        }
        if (run.tailBytes > 0)
            visit(run.tailBytes, false);
    }

    const int m_nFd;
    const SurveyLayout& m_layout;
    const std::uint64_t m_nLength;
    const std::size_t m_nRunBytes;
    const std::function<void(int, const SurveyPoint&)>& m_visit;
    const std::function<void(int)>& m_done;
    std::mutex m_mutex;
    std::condition_variable m_turn;
    // Guarded by m_mutex:
    std::size_t m_nReadTurn = 0; // the run to read next
    std::uint64_t m_nNextStart;  // where it begins
    std::uint32_t m_nNextIndex = 0;
    bool m_bEnd = false;         // the run before m_nReadTurn was the last
    std::size_t m_nDoneTurn = 0; // the run whose done comes next
    int m_nError = 0;
};

} // namespace

Status ForEachSurveyPointInRuns(CSurveyFile& file, const SurveyLayout& layout, int threads,
                                std::size_t runBytes,
                                const std::function<void(int, const SurveyPoint&)>& visit,
                                const std::function<void(int)>& done) {
    struct stat st;
    const std::uint64_t length =
        ::fstat(file.Fd(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // If fstat fails, length is 0 and this test sends the pass to one thread. A file no longer
    // than two runs past dataStart also gets one thread.
    if (length <= layout.dataStart + 2 * std::uint64_t{runBytes})
        threads = 1;
    CRunPass pass(file.Fd(), layout, length, runBytes, visit, done);
    std::vector<std::thread> others;
    // The thread lambdas capture pass by reference, so every thread must be joined before pass
    // goes out of scope. The caller's thread takes run 0.
    for (int t = 1; t < threads; ++t)
        others.emplace_back([&pass, t, threads] { pass.Work(t, threads); });
    pass.Work(0, threads);
    for (std::thread& t : others)
        t.join();
    // The error is read only after the joins, when no thread can still write it.
    if (pass.Error())
        return file.Error("read", pass.Error());
    return {};
}

Status ForEachSurveyPoint(CSurveyFile& file, const SurveyLayout& layout,
                          const std::function<void(const SurveyPoint&)>& f) {
    CPointCollector collector(layout, f);
    const WalkEnd end = WalkPoints(file.Fd(), layout, layout.dataStart, collector);
    if (end.kind == WalkEnd::ReadError)
        return file.Error("read", end.error);
    return {};
}

CPointSampler::CPointSampler(Metric metric, const ChannelSelection& selection, double thresholdDbm)
    : m_metric(metric), m_selection(selection), m_thresholdDbm(thresholdDbm), m_acc(thresholdDbm) {}

void CPointSampler::Measure(PointSample& sample) {
    // Measures whatever readings m_acc currently holds. The caller fills m_acc first.
    const PointMetrics m = m_acc.Result();
    sample.value = m.Value(m_metric);
    sample.bSwept = m.Swept();
    sample.standardError = MetricStandardError(m_metric, m_acc.Readings(), m_thresholdDbm);
}

void CPointSampler::Add(const SurveyPoint& point) {
    // The key packs x into the high 16 bits and y into the low 16.
    const std::uint32_t key = std::uint32_t{point.record.x} << 16 | point.record.y;
    const auto [it, bNew] = m_sampleAt.emplace(key, m_samples.size());
    // At a repeated position only offsets are kept, because the scans are valid during this call
    // only. The first repeat also stores the first point's offset. Three points at one position
    // leave three offsets and points = 3, while the value stays the first point's until Finish.
    if (!bNew) {
        std::vector<std::uint64_t>& offsets = m_pooled[it->second];
        if (offsets.empty())
            offsets.push_back(m_samples[it->second].offset);
        offsets.push_back(point.offset);
        ++m_samples[it->second].points;
        return;
    }
    // A new position is measured at once from this point's scans, while they are still valid.
    m_acc.Reset();
    AddSelected(m_acc, point.scans, m_selection);
    m_samples.push_back({point.record.x, point.record.y, std::nullopt, point.offset, 1});
    Measure(m_samples.back());
    // Keeps m_pooled index for index with m_samples.
    m_pooled.emplace_back();
}

Status CPointSampler::Finish(const std::string& path, std::vector<PointSample>& samples) {
    CMetricsAccumulator& acc = m_acc;
    StoredPoint stored;
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        // A position with a single point keeps the value measured in Add.
        if (m_pooled[i].empty())
            continue;
        acc.Reset();
        // All the pooled points' readings go into one accumulator before a single Measure. The
        // metric is taken over the whole pool, not averaged over the points.
        for (const std::uint64_t offset : m_pooled[i]) {
            // On a read failure it returns at once: samples is left as it was and the sampler
            // keeps its partial state.
            if (Status read = ReadStoredPoint(path, offset, stored); !read)
                return read;
            AddSelected(acc, {stored.scanBytes.data(), stored.ScanCount(), stored.scanRecordSize},
                        m_selection);
        }
        Measure(m_samples[i]);
    }
    // Hands the samples over and empties the sampler's containers.
    samples = std::move(m_samples);
    m_samples.clear();
    m_sampleAt.clear();
    m_pooled.clear();
    return {};
}

PointSample MeasurePoint(ScanRecordSpan scans, int x, int y, Metric metric,
                         const ChannelSelection& selection, double thresholdDbm) {
    CMetricsAccumulator acc(thresholdDbm);
    AddSelected(acc, scans, selection);
    const PointMetrics m = acc.Result();
    PointSample sample{x, y, m.Value(metric)};
    sample.bSwept = m.Swept();
    sample.standardError = MetricStandardError(metric, acc.Readings(), thresholdDbm);
    return sample;
}

Status ReadPointSamples(const std::string& path, Metric metric, const ChannelSelection& selection,
                        double thresholdDbm, std::vector<PointSample>& samples,
                        std::vector<std::uint32_t>* pSwept) {
    CSurveyFile file(path);
    SurveyLayout layout;
    if (Status opened = file.OpenForReading(layout); !opened)
        return opened;
    samples.clear();
    CPointSampler sampler(metric, selection, thresholdDbm);
    if (Status read = ForEachSurveyPoint(file, layout,
                                         [&](const SurveyPoint& point) {
                                             // Deleted points are skipped before Add, so they
                                             // neither add a position nor add swept channels.
                                             if (point.record.deleted)
                                                 return;
                                             sampler.Add(point);
                                             if (pSwept)
                                                 AddSweptFrequencies(point.scans, *pSwept);
                                         });
        !read)
        return read;
    // Finish opens the same file again by path to reread the pooled points.
    return sampler.Finish(path, samples);
}

} // namespace wabrin
