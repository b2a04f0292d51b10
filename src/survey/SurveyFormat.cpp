/*
 * Builds a new file's header and turns point and scan records to and from their packed
 * little-endian bytes at the offsets SurveyFormat.h fixes. Each decoder reads one record from a
 * buffer the caller has already filled with a whole record, and each encoder overwrites one in
 * place. PointTime carries a record's local time: From fills it from a std::tm, and IsKnown tells
 * a real time from the default values.
 */
#include "survey/SurveyFormat.h"

#include <algorithm>
#include <cstring>

namespace wabrin {

// The pair offset written at byte 21 equals the header size, so in a new file the record-size pair
// starts right after the 25-byte header.
SurveyHeader MakeSurveyHeader(std::int64_t creationTime) {
    SurveyHeader header{};
    le::PutU32(header.data(), kSurveyHeaderSize);
    std::memcpy(header.data() + 4, kSurveyMagic, 4);
    le::PutU16(header.data() + 8, 1);
    le::PutU16(header.data() + 10, 0);
    header[12] = 0;
    le::PutI64(header.data() + 13, creationTime);
    le::PutU32(header.data() + 21, kSurveyHeaderSize);
    return header;
}

// Compares only the four magic bytes at offset 4; the length stored at offset 0 is not checked
// here.
bool HasSurveyMagic(const SurveyHeader& header) {
    return std::memcmp(header.data() + 4, kSurveyMagic, 4) == 0;
}

// A null pointer returns the default values, which IsKnown rejects because month is 0. For
// example, tm_mon 0 gives month 1, and tm_year 124 gives (124 + 1900 + 68) & 0xFF = 44, which
// FullYear turns back into 2024.
PointTime PointTime::From(const std::tm* pLocal) {
    PointTime t;
    if (!pLocal)
        return t;
    t.month = static_cast<std::uint8_t>(pLocal->tm_mon + 1);
    t.day = static_cast<std::uint8_t>(pLocal->tm_mday);
    // tm_year counts from 1900: year + 68 modulo 256 is year - 1980 modulo 256.
    t.year = static_cast<std::uint8_t>((pLocal->tm_year + 1900 + 68) & 0xFF);
    t.hour = static_cast<std::uint8_t>(pLocal->tm_hour);
    t.minute = static_cast<std::uint8_t>(pLocal->tm_min);
    t.second = static_cast<std::uint8_t>(pLocal->tm_sec);
    return t;
}

// Checks ranges only: day 31 passes for any month, and the year byte is not looked at. The default
// values fail on month 0 and hour 255.
bool PointTime::IsKnown() const {
    // tm_sec may be 60 on a leap second.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 &&
           second <= 60;
}

// Bytes 0-30 are ignored, and the time bytes are copied without range checks, so a record written
// without a local time decodes to the default values.
PointRecord DecodePointRecord(const std::uint8_t* p) {
    PointRecord r;
    const std::uint8_t* t = p + kPointTimeOffset;
    r.time.month = t[0];
    r.time.day = t[1];
    r.time.year = t[2];
    r.time.hour = t[3];
    r.time.minute = t[4];
    r.time.second = t[5];
    r.x = le::U16(p + kPointXOffset);
    r.y = le::U16(p + kPointYOffset);
    r.recordsPerChannel = le::U16(p + kPointRecordsPerChannelOffset);
    r.channelCount = p[kPointChannelCountOffset];
    r.deleted = p[kPointDeletedOffset];
    return r;
}

void EncodePointRecord(const PointRecord& r, std::uint8_t* p) {
    // Bytes 0-30 hold no fields but are zeroed because the caller's buffer may hold old data; the
    // writes below then cover the remaining bytes through 44.
    std::fill(p, p + kPointTimeOffset, std::uint8_t{0});
    std::uint8_t* t = p + kPointTimeOffset;
    t[0] = r.time.month;
    t[1] = r.time.day;
    t[2] = r.time.year;
    t[3] = r.time.hour;
    t[4] = r.time.minute;
    t[5] = r.time.second;
    le::PutU16(p + kPointXOffset, r.x);
    le::PutU16(p + kPointYOffset, r.y);
    le::PutU16(p + kPointRecordsPerChannelOffset, r.recordsPerChannel);
    p[kPointChannelCountOffset] = r.channelCount;
    p[kPointDeletedOffset] = r.deleted;
}

ScanRecord DecodeScanRecord(const std::uint8_t* p) {
    ScanRecord r;
    r.frequency = le::U32(p + kScanFrequencyOffset);
    std::memcpy(r.board.data(), p + kScanBoardOffset, kBoardRecordSize);
    return r;
}

void EncodeScanRecord(std::uint32_t frequency, const BoardRecord& board, std::uint8_t* p) {
    le::PutU32(p + kScanFrequencyOffset, frequency);
    std::memcpy(p + kScanBoardOffset, board.data(), kBoardRecordSize);
}

// Only total power is set; every other board byte stays zero.
BoardRecord FillerBoardRecord() {
    BoardRecord board{};
    SetTotalPower(board.data(), kPowerFloor);
    return board;
}

} // namespace wabrin
