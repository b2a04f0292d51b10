// A large survey for the collector's benchmarks: points of one channel and one record,
// walked across the plan with the power drifting through every band, written in the
// survey file's own format.
#pragma once

#include "platform/ByteOrder.h"
#include "survey/BoardRecord.h"
#include "survey/SurveyFormat.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace wabrin::bench {

// nPoints points in steps of up to nStep plan pixels, from the middle of an nPlanW x
// nPlanH plan; times unknown (all zero), the header's creation time 0.
inline void WriteWalkedSurvey(const std::string& path, int nPoints, int nPlanW, int nPlanH,
                              int nStep) {
    std::vector<std::uint8_t> file(kSurveyHeaderSize + kRecordSizePairSize +
                                   std::size_t(nPoints) * (kPointRecordSize + kScanRecordSize));
    const SurveyHeader header = MakeSurveyHeader(0);
    std::copy(header.begin(), header.end(), file.begin());
    le::PutU32(file.data() + kSurveyHeaderSize, kPointRecordSize);
    le::PutU32(file.data() + kSurveyHeaderSize + 4, kScanRecordSize);
    std::uint8_t* p = file.data() + kSurveyHeaderSize + kRecordSizePairSize;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-nStep, nStep);
    int x = nPlanW / 2, y = nPlanH / 2, power = -60 * 16;
    for (int i = 0; i < nPoints; ++i) {
        x = std::clamp(x + step(random), 0, nPlanW);
        y = std::clamp(y + step(random), 0, nPlanH);
        power = std::clamp(power + step(random) * 96 / nStep, -110 * 16, -20 * 16);
        PointRecord record;
        record.time = PointTime{0, 0, 0, 0, 0, 0};
        record.x = static_cast<std::uint16_t>(x);
        record.y = static_cast<std::uint16_t>(y);
        record.recordsPerChannel = 1;
        record.channelCount = 1;
        EncodePointRecord(record, p);
        p += kPointRecordSize;
        BoardRecord board{};
        SetTotalPower(board.data(), static_cast<std::int16_t>(power));
        EncodeScanRecord(48240, board, p);
        p += kScanRecordSize;
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

} // namespace wabrin::bench
