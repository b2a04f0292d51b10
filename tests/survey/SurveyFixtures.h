// Helpers for the survey data tests: a temporary folder, survey files built byte by
// byte at their documented offsets (independently of the writer), and sweeps.
#pragma once

#include "platform/Prompts.h"
#include "platform/Result.h"
#include "survey/CompletedSweep.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace wabrin::test {

using Bytes = std::vector<std::uint8_t>;

class CTempDir {
public:
    CTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wabrin-survey-XXXXXX");
        m_path = mkdtemp(pattern.data());
    }
    ~CTempDir() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A test with scripted prompts (the survey code itself shows nothing) and a data file
// path in a temporary folder of its own.
class CSurveyFileTest : public ::testing::Test {
protected:
    CScriptedPrompts m_prompts;
    CPromptsScope m_scope{m_prompts};
    CTempDir m_dir;
    std::string m_path = m_dir.File("Data.wsd");
};

// The failure's text, as the collector shows it; empty for success.
inline std::string TextOf(const Status& status) {
    return status ? std::string() : status.error().Text();
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void Put(Bytes& b, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Header and record-size pair as a new file holds them.
inline Bytes FileStart(std::uint32_t pointSize = 45, std::uint32_t scanSize = 37) {
    Bytes b;
    Put(b, 25, 4);
    b.insert(b.end(), {0x20, 0x44, 0x53, 0x57});
    Put(b, 1, 2);
    Put(b, 0, 2);
    Put(b, 0, 1);
    Put(b, 1700000000, 8);
    Put(b, 25, 4);
    Put(b, pointSize, 4);
    Put(b, scanSize, 4);
    return b;
}

// A point record (size bytes, zero beyond 45) with a fixed date 2026-03-04 05:06:07.
inline void AddPoint(Bytes& b, int x, int y, int channels, int records, int deleted = 0,
                     std::uint32_t size = 45) {
    const std::size_t start = b.size();
    b.resize(start + 31, 0);
    b.insert(b.end(), {3, 4, static_cast<std::uint8_t>(2026 + 68), 5, 6, 7});
    Put(b, static_cast<std::uint64_t>(x), 2);
    Put(b, static_cast<std::uint64_t>(y), 2);
    Put(b, static_cast<std::uint64_t>(records), 2);
    Put(b, static_cast<std::uint64_t>(channels), 1);
    Put(b, static_cast<std::uint64_t>(deleted), 1);
    b.resize(start + size, 0);
}

// A scan record (size bytes) with the given frequency and total power.
inline void AddScan(Bytes& b, std::uint32_t frequency, std::int16_t totalPower,
                    std::uint32_t size = 37) {
    const std::size_t start = b.size();
    Put(b, frequency, 4);
    b.resize(start + 35, 0);
    Put(b, static_cast<std::uint16_t>(totalPower), 2);
    b.resize(start + size, 0);
}

// A point with channels x records scan records whose powers are given in order.
inline void AddPointWithPowers(Bytes& b, int x, int y, int channels, int records,
                               const std::vector<std::int16_t>& powers, int deleted = 0) {
    AddPoint(b, x, y, channels, records, deleted);
    for (std::size_t i = 0; i < powers.size(); ++i)
        AddScan(b, 48240 + 100 * static_cast<std::uint32_t>(i / records), powers[i]);
}

// A sweep whose every board record is distinct: index j, slot in byte 2, total power
// -(slot * 16 + j); record 0 of each slot has range powers 1, 2, 0, 4, 5 dBm.
inline CompletedSweep MakeSweep(int channels, int records, std::int16_t maxPower = -300) {
    CompletedSweep sweep;
    sweep.channelCount = static_cast<std::uint8_t>(channels);
    sweep.recordsPerChannel = static_cast<std::uint16_t>(records);
    sweep.sweepMaxPower = maxPower;
    for (int slot = 0; slot < channels; ++slot) {
        sweep.frequencyList[slot] = 48240 + 100 * static_cast<std::uint32_t>(slot);
        for (int j = 0; j < records; ++j) {
            BoardRecord r{};
            SetRecordIndex(r.data(), static_cast<std::uint16_t>(j));
            r[2] = static_cast<std::uint8_t>(slot);
            for (int k = 0; k < kRangePowerCount && j == 0; ++k) {
                const int range = k == 2 ? 0 : 16 * (k + 1); // 1, 2, 0, 4, 5 dBm
                SetRangePower(r.data(), k, static_cast<std::int16_t>(range));
            }
            SetTotalPower(r.data(), static_cast<std::int16_t>(-(slot * 16 + j)));
            sweep.records.push_back(r);
        }
    }
    return sweep;
}

} // namespace wabrin::test
