// One survey point as the file stores it: its point record and its scan records, read
// from the survey data file by the offset of its point record (the collector keeps that
// offset for every point it shows).
#pragma once

#include "platform/Result.h"
#include "survey/SurveyFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wabrin {

struct StoredPoint {
    std::uint64_t offset = 0;
    PointRecord record;
    // The scan records' bytes in file order, scanRecordSize bytes each; fewer than
    // record.ScanRecordCount() records when the file ends inside the point.
    std::vector<std::uint8_t> scanBytes;
    std::uint32_t scanRecordSize = kScanRecordSize;

    std::size_t ScanCount() const { return scanBytes.size() / scanRecordSize; }
    ScanRecord Scan(std::size_t i) const { return DecodeScanRecord(ScanData(i)); }
    const std::uint8_t* ScanData(std::size_t i) const {
        return scanBytes.data() + i * scanRecordSize;
    }
};

// Opens the file for reading only, checks it and reads the point at offset (a point
// record the file does not hold whole: "This is not a valid data file.").
Status ReadStoredPoint(const std::string& path, std::uint64_t offset, StoredPoint& point);

} // namespace wabrin
