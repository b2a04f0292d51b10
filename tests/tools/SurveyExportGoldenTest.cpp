// survey export byte for byte against golden files. The survey is built here from fixed
// values that reach every sixteenth of a dBm, both signs, empty range powers, frequencies
// off the channel table, a deleted point and a stored time. To regenerate the golden files
// on purpose (after a deliberate change of the export format), run this test with
// WABRIN_WRITE_GOLDEN=1 and review the diff of tests/data/export.
#include "platform/Prompts.h"
#include "survey/SiteData.h"
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

namespace wabrin {
namespace {

// Board records whose powers walk through every sixteenth, positive and negative.
CompletedSweep VariedSweep(int channels, int records, std::uint32_t seed) {
    CompletedSweep sweep = test::MakeSweep(channels, records);
    std::uint32_t state = seed;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int slot = 0; slot < channels; ++slot)
        sweep.frequencyList[slot] = slot == 1 ? 48243 + seed : 48240 + 100 * slot;
    for (BoardRecord& record : sweep.records) {
        for (int k = 0; k < 5; ++k) {
            const auto range = static_cast<std::int16_t>(
                next() % 4 == 0 ? 0 : static_cast<int>(next() % 2400) - 2000);
            SetRangePower(record.data(), k, range);
        }
        SetTotalPower(record.data(),
                      static_cast<std::int16_t>(static_cast<int>(next() % 4000) - 2000));
    }
    return sweep;
}

class SurveyExportGolden : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_strOldTz = tz ? tz : "";
        m_bHadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        // 2024-03-09 17:05:42 UTC, and a clock that fails for the last point.
        std::int64_t now = 1710003942;
        CSiteData data(m_path, false, [&now] { return now; });
        const struct {
            int x, y, channels, records;
        } points[] = {{0, 0, 3, 4}, {65535, 1, 2, 3}, {400, 300, 1, 5}};
        for (std::uint32_t i = 0; i < 3; ++i) {
            data.m_nPointX = points[i].x;
            data.m_nPointY = points[i].y;
            if (i == 2)
                now = std::numeric_limits<std::int64_t>::max();
            ASSERT_TRUE(data.StoreSweep(VariedSweep(points[i].channels, points[i].records, i)));
        }
        _scandata found;
        ASSERT_EQ(data.FindNearestPoint(65535, 1, found), 0);
        ASSERT_TRUE(data.DeletePoint());
    }
    void TearDown() override {
        if (m_bHadTz)
            setenv("TZ", m_strOldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void ExpectGolden(const std::string& format, const std::string& golden) {
        const std::string out = m_dir.File("out." + format);
        const test::ToolResult r =
            test::RunTool("survey export " + m_path + " --format " + format + " -o " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string goldenPath = std::string(WABRIN_TEST_DATA "/export/") + golden;
        if (std::getenv("WABRIN_WRITE_GOLDEN"))
            test::WriteBytes(goldenPath, test::ReadBytes(out));
        EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(goldenPath));
    }

    CScriptedPrompts m_prompts;
    CPromptsScope m_scope{m_prompts};
    test::CTempDir m_dir;
    std::string m_path = m_dir.File("Varied.wsd");
    std::string m_strOldTz;
    bool m_bHadTz = false;
};

TEST_F(SurveyExportGolden, CsvIsByteForByteTheGoldenFile) {
    ExpectGolden("csv", "varied.csv");
}

TEST_F(SurveyExportGolden, JsonIsByteForByteTheGoldenFile) {
    ExpectGolden("json", "varied.json");
}

} // namespace
} // namespace wabrin
