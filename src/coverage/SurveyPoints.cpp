#include "coverage/SurveyPoints.h"

#include "survey/PointWalk.h"

#include <cstring>

namespace wabrin {
namespace {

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
        if (index == 0 && count == m_point.record.ScanRecordCount()) {
            m_point.scans = {first, count, m_nStride};
            return;
        }
        m_records.insert(m_records.end(), first, first + std::size_t{count} * m_nStride);
        m_point.scans = {m_records.data(), m_records.size() / m_nStride, m_nStride};
    }
    void EndPoint(bool bComplete) {
        m_point.bComplete = bComplete;
        m_f(m_point);
        ++m_point.index;
    }

private:
    std::size_t m_nStride;
    const std::function<void(const SurveyPoint&)>& m_f;
    SurveyPoint m_point;
    std::vector<std::uint8_t> m_records;
};

} // namespace

Status ForEachSurveyPoint(CSurveyFile& file, const SurveyLayout& layout,
                          const std::function<void(const SurveyPoint&)>& f) {
    CPointCollector collector(layout, f);
    const WalkEnd end = WalkPoints(file.Fd(), layout, layout.dataStart, collector);
    if (end.kind == WalkEnd::ReadError)
        return file.Error("read", end.error);
    return {};
}

Status ReadPointSamples(const std::string& path, Metric metric, const ChannelSelection& selection,
                        double thresholdDbm, std::vector<PointSample>& samples) {
    CSurveyFile file(path);
    SurveyLayout layout;
    if (Status opened = file.OpenForReading(layout); !opened)
        return opened;
    samples.clear();
    return ForEachSurveyPoint(file, layout, [&](const SurveyPoint& point) {
        if (point.record.deleted)
            return;
        const PointMetrics m = ComputeMetrics(point.scans, selection, thresholdDbm);
        samples.push_back({point.record.x, point.record.y, m.Value(metric), point.offset});
    });
}

} // namespace wabrin
