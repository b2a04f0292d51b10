// A pass over a survey data file point by point, holding one point's scan records at a
// time, so a survey of hundreds of megabytes needs no full load; and the map samples
// (one metric of each live point) read with it.
#pragma once

#include "coverage/Metrics.h"
#include "survey/SurveyFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wabrin {

struct SurveyPoint {
    std::uint32_t index = 0; // from 0 in file order, as `survey info` numbers them
    std::uint64_t offset = 0;
    PointRecord record;
    bool bComplete = true; // false for a last point the file cuts short
    ScanRecordSpan scans;  // valid during the call only
};

// Calls f for every point of an open, validated file, in file order, up to a read error.
Status ForEachSurveyPoint(CSurveyFile& file, const SurveyLayout& layout,
                          const std::function<void(const SurveyPoint&)>& f);

// ForEachSurveyPoint on `threads` threads (the caller's among them), for a long pass whose
// output keeps file order. The file is cut into runs of whole points about runBytes long
// (a longer point is a run of its own), which the threads take in turn, each reading its
// own runs so that a run's bytes stay near the core that goes through them. For each run
// visit(thread, point) is called for its points in file order, then done(thread) once
// the done of every earlier run has returned: what visit gathers per thread and done
// writes comes out in file order, and memory holds about a run and what it gathered per
// thread. A file of no more than two runs is read on the caller's thread alone. A read
// error is returned (the runs before it are done).
Status ForEachSurveyPointInRuns(CSurveyFile& file, const SurveyLayout& layout, int threads,
                                std::size_t runBytes,
                                const std::function<void(int, const SurveyPoint&)>& visit,
                                const std::function<void(int)>& done);

// One position of a survey and its metric over the readings of every live point there
// (nothing where none of them swept the selection).
struct PointSample {
    int x = 0;
    int y = 0;
    std::optional<double> value;
    std::uint64_t offset = 0; // of its first point's record, as the collector's list keeps it
    std::uint32_t points = 1; // live points pooled at this position
    bool bSwept = false;      // the selection was swept here (a value or not, as a range power)
    // Of the value, from the spread of its readings (MetricStandardError).
    double standardError = 0;
};

// The map samples of a survey gathered a point at a time: one per position, in the order
// the positions first appear, each with the standard error of its value. Several sweeps at one
// position are one set of readings there: their readings are pooled and the metric is taken once (a
// peak over all of them, a median of all of them), not averaged over the sweeps.
class CPointSampler {
public:
    CPointSampler(Metric metric, const ChannelSelection& selection, double thresholdDbm);
    // A live point (deleted points are the caller's to leave out).
    void Add(const SurveyPoint& point);
    // The samples; the points of a position that holds several are read again from the
    // file at path to pool their readings.
    Status Finish(const std::string& path, std::vector<PointSample>& samples);

private:
    // The sample's value and its error from the readings in m_acc.
    void Measure(PointSample& sample);

    Metric m_metric;
    ChannelSelection m_selection;
    double m_thresholdDbm;
    std::vector<PointSample> m_samples;
    std::unordered_map<std::uint32_t, std::size_t> m_sampleAt; // by x << 16 | y
    std::vector<std::vector<std::uint64_t>> m_pooled;          // per sample, its points' offsets
    CMetricsAccumulator m_acc;                                 // reused from point to point
};

// The sample of one point's own records at (x, y).
PointSample MeasurePoint(ScanRecordSpan scans, int x, int y, Metric metric,
                         const ChannelSelection& selection, double thresholdDbm);

// The positions of the live points of the survey at path; deleted points take no part.
// With pSwept, the channels the live points swept as well (AddSweptFrequencies).
Status ReadPointSamples(const std::string& path, Metric metric, const ChannelSelection& selection,
                        double thresholdDbm, std::vector<PointSample>& samples,
                        std::vector<std::uint32_t>* pSwept = nullptr);

} // namespace wabrin
