#include "survey/SurveyFormat.h"

#include <algorithm>
#include <cstring>

namespace wabrin {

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

bool HasSurveyMagic(const SurveyHeader& header) {
    return std::memcmp(header.data() + 4, kSurveyMagic, 4) == 0;
}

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

bool PointTime::IsKnown() const {
    // tm_sec may be 60 on a leap second.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 &&
           second <= 60;
}

PointRecord DecodePointRecord(const std::uint8_t* p) {
    PointRecord r;
    r.time.month = p[31];
    r.time.day = p[32];
    r.time.year = p[33];
    r.time.hour = p[34];
    r.time.minute = p[35];
    r.time.second = p[36];
    r.x = le::U16(p + 37);
    r.y = le::U16(p + 39);
    r.recordsPerChannel = le::U16(p + 41);
    r.channelCount = p[43];
    r.deleted = p[kPointDeletedOffset];
    return r;
}

void EncodePointRecord(const PointRecord& r, std::uint8_t* p) {
    std::fill(p, p + 31, std::uint8_t{0});
    p[31] = r.time.month;
    p[32] = r.time.day;
    p[33] = r.time.year;
    p[34] = r.time.hour;
    p[35] = r.time.minute;
    p[36] = r.time.second;
    le::PutU16(p + 37, r.x);
    le::PutU16(p + 39, r.y);
    le::PutU16(p + 41, r.recordsPerChannel);
    p[43] = r.channelCount;
    p[kPointDeletedOffset] = r.deleted;
}

ScanRecord DecodeScanRecord(const std::uint8_t* p) {
    ScanRecord r;
    r.frequency = le::U32(p);
    std::memcpy(r.board.data(), p + 4, kBoardRecordSize);
    return r;
}

void EncodeScanRecord(std::uint32_t frequency, const BoardRecord& board, std::uint8_t* p) {
    le::PutU32(p, frequency);
    std::memcpy(p + 4, board.data(), kBoardRecordSize);
}

BoardRecord FillerBoardRecord() {
    BoardRecord board{};
    le::PutU16(board.data() + 31, static_cast<std::uint16_t>(kMaxPowerFloor));
    return board;
}

} // namespace wabrin
