// Reads a survey data file's points in order through large blocks, so that loading
// costs little more than reading the file: the record loop parses from memory.
#pragma once

#include "platform/LargePages.h"
#include "survey/SurveyFile.h"

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <vector>

namespace wabrin {

class CBlockReader {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;
    // sizeHint: how many bytes are expected from start (the rest of the file), so that a
    // short walk does not allocate a whole block.
    CBlockReader(int fd, std::uint64_t start, std::uint64_t sizeHint = kBlockSize);

    // The next n bytes, valid until the next call; nullptr when fewer than n remain
    // (Buffered() then tells how many did) or a read failed (Error()).
    const std::uint8_t* Take(std::size_t n);
    // Up to maxCount whole records of size bytes at once (got tells how many), so that
    // the caller's record loop runs over memory; nullptr when not one is left.
    const std::uint8_t* TakeRecords(std::size_t size, std::uint32_t maxCount, std::uint32_t& got);
    std::uint64_t Position() const { return m_nBufferStart + m_nBegin; }
    std::size_t Buffered() const { return m_nEnd - m_nBegin; }
    int Error() const { return m_nError; }

private:
    bool Fill(std::size_t n);

    int m_nFd;
    std::size_t m_nBlockSize;
    LargeBuffer m_buffer;
    std::uint64_t m_nBufferStart; // file offset of m_buffer[0]
    std::size_t m_nBegin = 0;
    std::size_t m_nEnd = 0;
    bool m_bEof = false;
    int m_nError = 0;
};

// A run of whole points read at once, for a pass that cuts the file into runs, each read
// by the thread that goes through it.
struct PointRun {
    std::size_t bytes = 0;    // of the whole points, from the start of the buffer
    std::uint32_t points = 0; // whole points in those bytes
    // Nothing follows: the end of the file, possibly after a point it cuts short, whose
    // bytes (its point record and the scan records there are of it) follow the whole
    // points: tailBytes, 0 when there is no such point (a fragment shorter than a point
    // record is left out, as WalkPoints leaves it); or a read error.
    bool bLast = false;
    std::size_t tailBytes = 0;
    int error = 0;
};

// Reads the points from start (where a point record begins; length: the file's) into
// buffer: the whole points within runBytes, or the first point whole however long it is.
PointRun ReadPointRun(int fd, const SurveyLayout& layout, std::uint64_t start, std::uint64_t length,
                      std::size_t runBytes, LargeBuffer& buffer);

// How a walk ended.
struct WalkEnd {
    enum Kind {
        Clean,              // at the end of the file, after a complete point
        PartialPointRecord, // fewer bytes than a point record remain after the last point
        ShortScanRecords,   // the point at tailOffset lacks some of its scan records
        ReadError,          // error holds the errno
    };
    Kind kind = Clean;
    std::uint64_t tailOffset = 0;     // start of the incomplete point or fragment
    std::uint32_t recordsPresent = 0; // complete scan records of that point
    int error = 0;
};

// Walks the points from start. The visitor gets
//   BeginPoint(offset, const PointRecord&),
//   Scan(const std::uint8_t* scanRecord, std::uint32_t index) for each complete record,
//     or, if it has it, Scans(const std::uint8_t* first, std::uint32_t index,
//     std::uint32_t count) for each run of complete records that lie one after another
//     in memory, valid until the next run or EndPoint;
//   EndPoint(bool complete), also for the point the file cuts short.
// A point's records up to kWholePointBytes come as one run.
constexpr std::size_t kWholePointBytes = 4 * CBlockReader::kBlockSize;

template <class Visitor>
void VisitScans(Visitor& visitor, const std::uint8_t* s, std::uint32_t first, std::uint32_t count,
                std::size_t size) {
    if constexpr (requires { visitor.Scans(s, first, count); })
        visitor.Scans(s, first, count);
    else
        for (std::uint32_t k = 0; k < count; ++k, s += size)
            visitor.Scan(s, first + k);
}

template <class Visitor>
WalkEnd WalkPoints(int fd, const SurveyLayout& layout, std::uint64_t start, Visitor& visitor) {
    struct stat st;
    const std::uint64_t length = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    CBlockReader reader(fd, start, length > start ? length - start : 0);
    WalkEnd end;
    for (;;) {
        const std::uint64_t offset = reader.Position();
        const std::uint8_t* p = reader.Take(layout.pointRecordSize);
        if (!p) {
            if (reader.Error()) {
                end.kind = WalkEnd::ReadError;
                end.error = reader.Error();
            } else if (reader.Buffered() > 0) {
                end.kind = WalkEnd::PartialPointRecord;
                end.tailOffset = offset;
            }
            return end;
        }
        const PointRecord record = DecodePointRecord(p);
        visitor.BeginPoint(offset, record);
        const std::uint32_t n = record.ScanRecordCount();
        const std::size_t bytes = std::size_t{n} * layout.scanRecordSize;
        if (const std::uint8_t* s = bytes <= kWholePointBytes ? reader.Take(bytes) : nullptr) {
            VisitScans(visitor, s, 0, n, layout.scanRecordSize);
            visitor.EndPoint(true);
            continue;
        }
        // A point too large for one run, or one the file cuts short (or a read error).
        for (std::uint32_t i = 0; i < n;) {
            std::uint32_t got = 0;
            const std::uint8_t* s = reader.TakeRecords(layout.scanRecordSize, n - i, got);
            if (!s) {
                visitor.EndPoint(false);
                if (reader.Error()) {
                    end.kind = WalkEnd::ReadError;
                    end.error = reader.Error();
                } else {
                    end.kind = WalkEnd::ShortScanRecords;
                    end.tailOffset = offset;
                    end.recordsPresent = i;
                }
                return end;
            }
            VisitScans(visitor, s, i, got, layout.scanRecordSize);
            i += got;
        }
        visitor.EndPoint(true);
    }
}

} // namespace wabrin
