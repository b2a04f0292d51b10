// The survey data file's byte layout: header, record-size pair, point records and
// scan records, little-endian and packed, read and written field by field.
#pragma once

#include "platform/ByteOrder.h"
#include "survey/CompletedSweep.h"

#include <array>
#include <cstdint>
#include <ctime>

namespace wabrin {

constexpr std::uint32_t kSurveyHeaderSize = 25;
constexpr std::uint32_t kRecordSizePairSize = 8;
constexpr std::uint32_t kPointRecordSize = 45;
constexpr std::uint32_t kScanRecordSize = 37;
// Larger stored sizes are read with the stored size as the stride; beyond this bound a
// file is treated as not valid, so one record never asks for an absurd buffer.
constexpr std::uint32_t kMaxStoredRecordSize = 65535;
constexpr std::uint8_t kSurveyMagic[4] = {0x20, 0x44, 0x53, 0x57}; // " DSW"

using SurveyHeader = std::array<std::uint8_t, kSurveyHeaderSize>;

// A new file's header: length 25, the magic, 1, 0, 0, creation time, pair offset 25.
SurveyHeader MakeSurveyHeader(std::int64_t creationTime);
bool HasSurveyMagic(const SurveyHeader& header);
inline std::uint32_t RecordSizePairOffset(const SurveyHeader& header) {
    return le::U32(header.data() + 21);
}

// The local date and time a point record keeps. Without a local time: month 0, day 0,
// year byte 68, and 255 for hour, minute and second.
struct PointTime {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t year = 68; // year - 1980, modulo 256
    std::uint8_t hour = 255;
    std::uint8_t minute = 255;
    std::uint8_t second = 255;

    static PointTime From(const std::tm* pLocal); // nullptr: the failure values
    bool IsKnown() const; // a real date and time rather than the failure values
    int FullYear() const { return 1980 + year; }
};

// The fields of a point record (bytes 0-30 are zero).
struct PointRecord {
    PointTime time;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t recordsPerChannel = 0;
    std::uint8_t channelCount = 0;
    std::uint8_t deleted = 0;

    std::uint32_t ScanRecordCount() const {
        return static_cast<std::uint32_t>(channelCount) * recordsPerChannel;
    }
};

// A point record's fields: bytes 0-30 zero, then month, day, year, hour, minute, second,
// x, y (uint16), records per channel (uint16), channel count, deleted.
constexpr int kPointTimeOffset = 31;
constexpr int kPointXOffset = 37;
constexpr int kPointYOffset = 39;
constexpr int kPointRecordsPerChannelOffset = 41;
constexpr int kPointChannelCountOffset = 43;
constexpr int kPointDeletedOffset = 44;

// A scan record's fields: the frequency (uint32), then the board record.
constexpr int kScanFrequencyOffset = 0;
constexpr int kScanBoardOffset = 4;
constexpr int kScanTotalPowerOffset = kScanBoardOffset + kTotalPowerOffset;

PointRecord DecodePointRecord(const std::uint8_t* p);               // at least 45 bytes
void EncodePointRecord(const PointRecord& record, std::uint8_t* p); // writes 45 bytes

// One scan record: the channel's frequency (50 kHz units) and the board record, whose
// fields BoardRecord.h reads.
struct ScanRecord {
    std::uint32_t frequency = 0;
    BoardRecord board{};

    std::uint16_t BoardIndex() const { return RecordIndex(board); }
    std::int16_t TotalPower() const { return wabrin::TotalPower(board); }
    std::int16_t RangePower(int i) const { return wabrin::RangePower(board, i); } // i 0-4
};

ScanRecord DecodeScanRecord(const std::uint8_t* p); // at least 37 bytes
void EncodeScanRecord(std::uint32_t frequency, const BoardRecord& board, std::uint8_t* p);

// Stands in for a reading the file lost: frequency 0, a zero board record whose total
// power is the floor, so it never raises the point's maximum.
BoardRecord FillerBoardRecord();

} // namespace wabrin
