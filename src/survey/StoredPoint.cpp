#include "survey/StoredPoint.h"

#include "survey/SurveyFile.h"

namespace wabrin {

bool ReadStoredPoint(const std::string& path, std::uint64_t offset, StoredPoint& point) {
    CSurveyFile file(path);
    SurveyLayout layout;
    if (!file.Open(SurveyOpenMode::Read) || !file.ReadLayout(layout))
        return false;
    std::vector<std::uint8_t> bytes(layout.pointRecordSize);
    std::size_t got = 0;
    if (!file.ReadAt(offset, bytes.data(), bytes.size(), got))
        return false;
    if (offset < layout.dataStart || got < bytes.size()) {
        CSurveyFile::ShowNotValid();
        return false;
    }
    point.offset = offset;
    point.record = DecodePointRecord(bytes.data());
    const std::uint64_t count = point.record.ScanRecordCount();
    point.scanRecordSize = layout.scanRecordSize;
    point.scanBytes.resize(count * layout.scanRecordSize);
    if (!file.ReadAt(offset + layout.pointRecordSize, point.scanBytes.data(),
                     point.scanBytes.size(), got))
        return false;
    point.scanBytes.resize(got - got % layout.scanRecordSize);
    return true;
}

} // namespace wabrin
