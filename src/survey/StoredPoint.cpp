/*
 * Reads one point by the offset of its point record, opening the file read-only so no writer's
 * lock is taken. The point record must lie whole after the header; its scan records are read only
 * as far as the file holds them.
 */
#include "survey/StoredPoint.h"

#include "survey/SurveyFile.h"

namespace wabrin {

Status ReadStoredPoint(const std::string& path, std::uint64_t offset, StoredPoint& point) {
    CSurveyFile file(path);
    SurveyLayout layout;
    if (Status opened = file.OpenForReading(layout); !opened)
        return opened;
    std::vector<std::uint8_t> bytes(layout.pointRecordSize);
    std::size_t got = 0;
    if (Status read = file.ReadAt(offset, bytes.data(), bytes.size(), got); !read)
        return read;
    // An offset inside the header or a point record cut short by the end of the file both count as
    // not valid.
    if (offset < layout.dataStart || got < bytes.size())
        return CSurveyFile::NotValid(path);
    point.offset = offset;
    point.record = DecodePointRecord(bytes.data());
    const std::uint64_t count = point.record.ScanRecordCount();
    point.scanRecordSize = layout.scanRecordSize;
    point.scanBytes.resize(count * layout.scanRecordSize);
    if (Status read = file.ReadAt(offset + layout.pointRecordSize, point.scanBytes.data(),
                                  point.scanBytes.size(), got);
        !read)
        return read;
    // Keeps whole records only: with 37-byte records and 80 bytes read, 74 bytes stay, two
    // records.
    point.scanBytes.resize(got - got % layout.scanRecordSize);
    return {};
}

} // namespace wabrin
