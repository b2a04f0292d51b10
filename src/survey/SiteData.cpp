#include "survey/SiteData.h"

#include "platform/PosixFile.h"
#include "platform/Result.h"
#include "survey/PointWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace wabrin {
namespace {

// The largest sweep the receiver can hold: a point cut short is completed with at most
// this many filler records.
constexpr std::uint64_t kMaxFillRecords = std::uint64_t{kChannelSlots} * kRecordsPerSlot;

// Appends the points it meets from index firstIndex on that the list does not hold yet.
struct LoadVisitor {
    LoadVisitor(std::vector<_scandata>& list, std::size_t first) : points(list), index(first) {}

    std::vector<_scandata>& points;
    std::size_t index;
    bool bBeyondOffsets = false; // a point lay beyond what a 32-bit offset can address
    std::uint64_t offset = 0;
    PointRecord record;
    std::int16_t maxPower = kPowerFloor;

    void BeginPoint(std::uint64_t pointOffset, const PointRecord& pointRecord) {
        offset = pointOffset;
        record = pointRecord;
        maxPower = kPowerFloor;
    }
    void Scan(const std::uint8_t* scan, std::uint32_t) {
        const std::int16_t power = le::I16(scan + kScanTotalPowerOffset);
        if (power > maxPower)
            maxPower = power;
    }
    void EndPoint(bool) {
        if (index++ < points.size())
            return;
        if (offset > std::numeric_limits<std::uint32_t>::max()) {
            bBeyondOffsets = true;
            return;
        }
        points.push_back(
            {record.x, record.y, maxPower, static_cast<std::uint32_t>(offset), record.deleted});
    }
};

} // namespace

CSiteData::CSiteData(const std::string& path, bool openExisting, Clock clock)
    : m_strPath(path), m_clock(std::move(clock)), m_file(path) {
    if (!openExisting)
        m_openStatus = CreateDataFile();
    if (m_openStatus)
        m_openStatus = OpenAndValidate();
    if (!m_openStatus) {
        m_bOpenFailed = true;
        return;
    }
    m_strFileName = LastPathComponent(m_strPath);
    CloseDataFile();
    // A survey that cannot be read whole is not open: storing behind a part of it
    // would misplace the new point.
    if (openExisting)
        m_openStatus = LoadPoints();
    if (!m_openStatus) {
        m_bOpenFailed = true;
        m_listPoints.clear();
        m_strFileName.clear();
        m_nFileLength = 0;
        m_nPointX = m_nPointY = 0;
    }
}

CSiteData::~CSiteData() = default;

PointTime CSiteData::LocalTimeNow() const {
    const std::int64_t now = m_clock ? m_clock() : static_cast<std::int64_t>(std::time(nullptr));
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    if (static_cast<std::int64_t>(t) != now || !localtime_r(&t, &local))
        return PointTime::From(nullptr);
    return PointTime::From(&local);
}

Status CSiteData::CreateDataFile() {
    if (Status opened = m_file.Open(SurveyOpenMode::Create); !opened)
        return opened;
    const std::int64_t now = m_clock ? m_clock() : static_cast<std::int64_t>(std::time(nullptr));
    std::uint8_t bytes[kSurveyHeaderSize + kRecordSizePairSize];
    m_header = MakeSurveyHeader(now);
    std::copy(m_header.begin(), m_header.end(), bytes);
    le::PutU32(bytes + kSurveyHeaderSize, kPointRecordSize);
    le::PutU32(bytes + kSurveyHeaderSize + 4, kScanRecordSize);
    m_nPointRecordSize = kPointRecordSize;
    m_nScanRecordSize = kScanRecordSize;
    // The new file and its name reach stable storage before the survey is shown open,
    // so a point stored in it is not lost with the folder entry on a power cut.
    Status written = m_file.WriteAt(0, bytes, sizeof bytes);
    if (written)
        written = m_file.Sync();
    if (written)
        written = m_file.SyncFolder();
    CloseDataFile();
    return written;
}

Status CSiteData::OpenAndValidate() {
    if (Status opened = m_file.Open(SurveyOpenMode::ReadWrite); !opened)
        return opened;
    if (Status valid = m_file.ReadLayout(m_layout); !valid) {
        m_file.Close();
        return valid;
    }
    m_header = m_layout.header;
    m_nPointRecordSize = m_layout.pointRecordSize;
    m_nScanRecordSize = m_layout.scanRecordSize;
    return {};
}

void CSiteData::CloseDataFile() {
    if (!m_file.IsOpen())
        return;
    std::uint64_t length = 0;
    if (m_file.Length(length))
        m_nFileLength = length;
    m_file.Close();
}

Status CSiteData::WalkAndAppend(std::uint64_t start, std::size_t firstIndex, WalkEnd& end) {
    LoadVisitor visitor(m_listPoints, firstIndex);
    end = WalkPoints(m_file.Fd(), m_layout, start, visitor);
    if (visitor.bBeyondOffsets)
        return m_file.Error("read", EFBIG);
    if (end.kind == WalkEnd::ReadError)
        return m_file.Error("read", end.error);
    return {};
}

Status CSiteData::LoadPoints() {
    if (Status opened = OpenAndValidate(); !opened)
        return opened;
    m_listPoints.clear();
    WalkEnd end;
    const Status walked = WalkAndAppend(m_layout.dataStart, 0, end);
    CloseDataFile();
    if (!m_listPoints.empty()) {
        m_nPointX = m_listPoints.back().x;
        m_nPointY = m_listPoints.back().y;
    }
    return walked;
}

Status CSiteData::CompleteTail(const WalkEnd& walk, std::uint64_t length, std::uint64_t& end) {
    const std::uint64_t q = walk.tailOffset;
    const std::uint64_t pointSize = m_layout.pointRecordSize;
    const std::uint64_t scanSize = m_layout.scanRecordSize;
    const std::uint64_t have = length - q; // bytes of the last point in the file
    const bool bRecordCut = walk.kind == WalkEnd::PartialPointRecord;

    // The point record as it will read once complete: the bytes that are there, the
    // rest zero. A point record cut short never held a sweep, so unless its deleted
    // byte made it to the file the completed record marks it deleted.
    std::vector<std::uint8_t> point(pointSize, 0);
    std::size_t got = 0;
    if (Status read = m_file.ReadAt(q, point.data(),
                                    static_cast<std::size_t>(std::min(have, pointSize)), got);
        !read)
        return read;
    if (got < std::min(have, pointSize)) // the file changed under us
        return m_file.Error("read", EIO);
    if (bRecordCut && have <= kPointDeletedOffset)
        point[kPointDeletedOffset] = 1;
    const PointRecord record = DecodePointRecord(point.data());
    const std::uint64_t missing = record.ScanRecordCount() - walk.recordsPresent;
    const std::uint64_t total = pointSize + std::uint64_t{record.ScanRecordCount()} * scanSize;
    const std::size_t index = bRecordCut ? m_listPoints.size() : m_listPoints.size() - 1;
    if (missing > kMaxFillRecords) {
        // Filling would write more than any sweep holds: the point's count is not one
        // the collector wrote. Nothing in a survey file is removed or rewritten, so
        // the store is refused and the file left exactly as it is.
        return Refusal("store the sweep in", m_strPath,
                       "point " + std::to_string(index + 1) + " at (" + std::to_string(record.x) +
                           "," + std::to_string(record.y) + ") is cut short and announces " +
                           std::to_string(record.ScanRecordCount()) +
                           " scan records, more than any sweep; the file is left as it is");
    }
    if (q + total > std::numeric_limits<std::uint32_t>::max()) // the next point's offset
        return m_file.Error("write", EFBIG);

    // Every byte that is there stays; the completion follows them: the rest of the point
    // record, then filler records, the first of which may finish a record cut short.
    std::vector<std::uint8_t> filler(scanSize, 0);
    EncodeScanRecord(0, FillerBoardRecord(), filler.data());
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(total - have));
    for (std::uint64_t r = have; r < total; ++r)
        tail[static_cast<std::size_t>(r - have)] =
            r < pointSize ? point[static_cast<std::size_t>(r)] : filler[(r - pointSize) % scanSize];
    const std::uint64_t cutRecord = pointSize + std::uint64_t{walk.recordsPresent} * scanSize;
    std::vector<std::uint8_t> lastScan(scanSize, 0);
    if (!bRecordCut && have > cutRecord) {
        if (Status read = m_file.ReadAt(q + cutRecord, lastScan.data(),
                                        static_cast<std::size_t>(have - cutRecord), got);
            !read)
            return read;
    }
    if (Status written = m_file.WriteAt(length, tail.data(), tail.size()); !written) {
        (void)m_file.Truncate(length); // only what this store wrote goes again
        return written;
    }
    end = q + total;
    if (bRecordCut) {
        AppendPoint(
            {record.x, record.y, kPowerFloor, static_cast<std::uint32_t>(q), record.deleted});
    } else if (have > cutRecord) {
        // The record finished with filler bytes counts like any other when loaded.
        std::copy(filler.begin() + static_cast<long>(have - cutRecord), filler.end(),
                  lastScan.begin() + static_cast<long>(have - cutRecord));
        const std::int16_t power = le::I16(lastScan.data() + kScanTotalPowerOffset);
        _scandata& last = m_listPoints[index];
        if (power > last.maxPower)
            last.maxPower = power;
    }
    return {};
}

Status CSiteData::StoreSweep(const CompletedSweep& sweep, StoredPoint* pStored) {
    if (Status opened = OpenAndValidate(); !opened)
        return opened;
    const Status stored = AppendSweep(sweep, pStored);
    CloseDataFile();
    return stored;
}

Status CSiteData::AppendSweep(const CompletedSweep& sweep, StoredPoint* pStored) {
    // Find the end of the last point, and make sure it is complete before appending:
    // nothing in the file marks where a point ends but its announced record count.
    std::uint64_t start = m_layout.dataStart;
    std::size_t firstIndex = 0;
    std::uint64_t length = 0;
    if (Status measured = m_file.Length(length); !measured)
        return measured;
    if (!m_listPoints.empty()) {
        const std::uint64_t last = m_listPoints.back().offset;
        if (last >= m_layout.dataStart && last + m_layout.pointRecordSize <= length) {
            start = last;
            firstIndex = m_listPoints.size() - 1;
        }
    }
    WalkEnd walk;
    if (Status walked = WalkAndAppend(start, firstIndex, walk); !walked)
        return walked;
    std::uint64_t p = length;
    if (walk.kind != WalkEnd::Clean) {
        if (Status completed = CompleteTail(walk, length, p); !completed)
            return completed;
    }
    if (p > std::numeric_limits<std::uint32_t>::max()) // a point's offset must fit 32 bits
        return m_file.Error("write", EFBIG);

    const std::uint32_t n =
        static_cast<std::uint32_t>(sweep.channelCount) * sweep.recordsPerChannel;
    const std::size_t pointSize = m_layout.pointRecordSize;
    const std::size_t scanSize = m_layout.scanRecordSize;
    std::vector<std::uint8_t> bytes(pointSize + std::size_t{n} * scanSize, 0);
    PointRecord record;
    record.time = LocalTimeNow();
    record.x = static_cast<std::uint16_t>(m_nPointX);
    record.y = static_cast<std::uint16_t>(m_nPointY);
    record.recordsPerChannel = sweep.recordsPerChannel;
    record.channelCount = sweep.channelCount;
    EncodePointRecord(record, bytes.data());
    const BoardRecord filler = FillerBoardRecord();
    std::uint8_t* out = bytes.data() + pointSize;
    for (int slot = 0; slot < sweep.channelCount; ++slot) {
        for (int j = 0; j < sweep.recordsPerChannel; ++j, out += scanSize) {
            const std::size_t k = static_cast<std::size_t>(slot) * sweep.recordsPerChannel + j;
            const std::uint32_t frequency = slot < kChannelSlots ? sweep.frequencyList[slot] : 0;
            EncodeScanRecord(frequency, k < sweep.records.size() ? sweep.records[k] : filler, out);
        }
    }
    // A point written in part would shift every later point: on any failure the file
    // goes back to its length before the point.
    Status written = m_file.WriteAt(p, bytes.data(), bytes.size());
    if (written)
        written = m_file.Sync();
    if (!written) {
        (void)m_file.Truncate(p);
        (void)m_file.Sync();
        return written;
    }
    AppendPoint({record.x, record.y, sweep.sweepMaxPower, static_cast<std::uint32_t>(p), 0});
    if (pStored) {
        pStored->offset = p;
        pStored->record = record;
        pStored->scanRecordSize = static_cast<std::uint32_t>(scanSize);
        pStored->scanBytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pointSize),
                                  bytes.end());
    }
    return {};
}

Status CSiteData::DeletePoint() {
    if (m_nFoundIndex < 0 || m_nFoundIndex >= GetPointCount())
        return Refusal("delete a point in", m_strPath, "no point has been found");
    if (Status opened = OpenAndValidate(); !opened)
        return opened;
    std::vector<std::uint8_t> bytes(m_layout.pointRecordSize);
    std::size_t got = 0;
    Status done = m_file.ReadAt(m_found.offset, bytes.data(), bytes.size(), got);
    if (done && got < bytes.size()) // the point record is no longer in the file
        done = m_file.Error("read", EIO);
    if (done) {
        bytes[kPointDeletedOffset] = 1;
        done = m_file.WriteAt(m_found.offset, bytes.data(), bytes.size());
    }
    if (done)
        done = m_file.Sync();
    CloseDataFile();
    if (done)
        m_listPoints[static_cast<std::size_t>(m_nFoundIndex)].deleted = 1;
    return done;
}

int CSiteData::FindNearestPoint(int planX, int planY, _scandata& result) {
    if (m_listPoints.empty())
        return -1;
    // 64-bit, so that a tap far outside the plan cannot wrap into a small distance.
    std::int64_t best = 1601;
    for (std::size_t i = 0; i < m_listPoints.size(); ++i) {
        const _scandata& point = m_listPoints[i];
        const std::int64_t dx = std::llabs(std::int64_t{point.x} - planX);
        const std::int64_t dy = std::llabs(std::int64_t{point.y} - planY);
        if (dx > 40 || dy > 40)
            continue;
        const std::int64_t d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            m_found = point;
            m_nFoundIndex = static_cast<std::int32_t>(i);
            result = point;
        }
    }
    return best > 1600 ? -1 : 0;
}

} // namespace wabrin
