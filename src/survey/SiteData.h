// CSiteData: the open survey data in memory (one _scandata per point of the file, in
// file order) and the only code that reads or writes the survey data file. The file
// is opened for each operation and closed at its end.
//
// Stored record sizes: a file may announce records larger than 45 and 37 bytes; they
// are read and written with the stored size as the stride, the fields at their fixed
// offsets and any extra bytes zero on write. Sizes below 45 or 37 (which cannot hold
// the fields) or above 65535 make the file "not a valid data file".
//
// Nothing in the file marks where a point ends but its announced record count, so a
// store never leaves a partial point: a failed write truncates the file back to its
// length before the store, and a last point cut short (a crash, a pulled card) is made
// whole before the next point is appended. Nothing already in the file is removed or
// rewritten: the bytes that are there stay, and the rest of the point follows them as
// filler (a point record's missing bytes zero, and marked deleted when its deleted
// byte is missing; scan records of frequency 0 with a zero board record whose total
// power is -2000), which keeps its readings and its maximum. A cut-short point that
// would need more filler records than any sweep holds is left alone and the store is
// refused. Creating a file flushes its folder; stores and deletions are flushed.
// Point offsets are 32-bit: a survey whose points lie beyond 4 GiB does not open, and
// no point is stored there.
#pragma once

#include "survey/CompletedSweep.h"
#include "survey/PointWalk.h"
#include "survey/ScanData.h"
#include "survey/StoredPoint.h"
#include "survey/SurveyFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wabrin {

class CSiteData {
public:
    // Seconds since 1970-01-01 UTC; the collector reads the system clock.
    using Clock = std::function<std::int64_t()>;

    // Creates (openExisting false) or opens the file and loads its points; on failure
    // m_bOpenFailed is set and m_openStatus says why. clock: nullptr for the system
    // clock.
    CSiteData(const std::string& path, bool openExisting, Clock clock = nullptr);
    virtual ~CSiteData();
    CSiteData(const CSiteData&) = delete;
    CSiteData& operator=(const CSiteData&) = delete;

    // Writes a new, empty data file at m_strPath (33 bytes).
    Status CreateDataFile();
    // Opens the file for reading and writing and checks it; the file stays open until
    // CloseDataFile.
    Status OpenAndValidate();
    // Notes the file length in m_nFileLength and closes the file.
    void CloseDataFile();
    // Fills the list from the file; a point cut short by the end of the file is loaded
    // with the records that are there, and loading ends after it. The constructor
    // treats a failed load as a failed open.
    Status LoadPoints();
    // Appends the sweep at the recording position: in the file, flushed to stable
    // storage, then in the list. On failure the file is as before and no point is added.
    // pStored (optional) receives the point as written, so that nobody reads it back.
    Status StoreSweep(const CompletedSweep& sweep, StoredPoint* pStored = nullptr);
    // Marks the point of the last successful search deleted, in the file and in the
    // list (the collector then shows "Deleted.").
    Status DeletePoint();

    // 0 and the point (also in m_found, m_nFoundIndex) when one lies within 40 plan
    // pixels, the earliest on a tie, deleted points included; -1 otherwise.
    int FindNearestPoint(int planX, int planY, _scandata& result);
    int GetPointCount() const { return static_cast<int>(m_listPoints.size()); }
    // The caller keeps 0 <= index < GetPointCount().
    _scandata GetPointAt(int index) const { return m_listPoints[static_cast<std::size_t>(index)]; }
    void AppendPoint(const _scandata& point) { m_listPoints.push_back(point); }

    bool m_bOpenFailed = false;
    Status m_openStatus; // why the open failed, when m_bOpenFailed
    std::string m_strPath;
    std::string m_strFileName;       // last component of the path, once opened
    std::uint64_t m_nFileLength = 0; // after the last file operation
    std::int32_t m_nPointX = 0;      // the recording position, in plan pixels
    std::int32_t m_nPointY = 0;
    SurveyHeader m_header{};
    std::uint32_t m_nPointRecordSize = kPointRecordSize;
    std::uint32_t m_nScanRecordSize = kScanRecordSize;
    std::vector<_scandata> m_listPoints; // only appended to or marked deleted
    _scandata m_found;
    std::int32_t m_nFoundIndex = -1; // -1 until a search succeeds

private:
    // Walks the file from start (the record of point firstIndex) and appends the points
    // the list lacks; reports how the walk ended.
    Status WalkAndAppend(std::uint64_t start, std::size_t firstIndex, WalkEnd& end);
    // Completes a cut-short last point by appending to the file of the given length;
    // end receives the new end of the points.
    Status CompleteTail(const WalkEnd& walk, std::uint64_t length, std::uint64_t& end);
    // StoreSweep with the file open and validated.
    Status AppendSweep(const CompletedSweep& sweep, StoredPoint* pStored);
    PointTime LocalTimeNow() const;

    Clock m_clock;
    CSurveyFile m_file;
    SurveyLayout m_layout;
};

} // namespace wabrin
