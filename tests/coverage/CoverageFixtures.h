// Helpers for the coverage tests: a point's scan records built in memory, one reading at
// a time, and the frequencies of a few channels.
#pragma once

#include "coverage/Metrics.h"
#include "survey/BoardRecord.h"
#include "survey/SurveyFormat.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace wabrin::test {

// Frequencies in 50 kHz units.
constexpr std::uint32_t kChannel1 = 48240;
constexpr std::uint32_t kChannel6 = 48740;
constexpr std::uint32_t kChannel14 = 49680;
constexpr std::uint32_t kChannel36 = 103600;
constexpr std::uint32_t kChannel161 = 116100;

// dBm in 1/16 dBm.
inline std::int16_t Sixteenths(double dbm) {
    return static_cast<std::int16_t>(std::lround(dbm * 16.0));
}

class CScanRecords {
public:
    explicit CScanRecords(std::size_t stride = kScanRecordSize) : m_nStride(stride) {}

    // One record; total power and range powers in 1/16 dBm (range 0 = no value).
    CScanRecords& Add(std::uint32_t frequency, std::int16_t totalPower,
                      std::array<std::int16_t, 5> ranges = {}) {
        BoardRecord board{};
        SetTotalPower(board.data(), totalPower);
        for (int i = 0; i < kRangePowerCount; ++i)
            SetRangePower(board.data(), i, ranges[i]);
        const std::size_t start = m_bytes.size();
        m_bytes.resize(start + m_nStride, 0xA5); // bytes beyond the fields must not matter
        EncodeScanRecord(frequency, board, m_bytes.data() + start);
        return *this;
    }
    // Readings in dBm on one channel.
    CScanRecords& AddDbm(std::uint32_t frequency, const std::vector<double>& powers) {
        for (const double p : powers)
            Add(frequency, Sixteenths(p));
        return *this;
    }
    ScanRecordSpan Span() const { return {m_bytes.data(), m_bytes.size() / m_nStride, m_nStride}; }

private:
    std::size_t m_nStride;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace wabrin::test
