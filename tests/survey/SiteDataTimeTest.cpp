// The local date and time kept in a point record, and the values kept without one.
#include "survey/SiteData.h"

#include "platform/Prompts.h"
#include "survey/SurveyFixtures.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

namespace wabrin {
namespace {

// Runs the test in UTC so that local time is predictable, restoring the zone after.
class PointRecordTime : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ"))
            m_strOldTz = tz, m_bHadTz = true;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void TearDown() override {
        if (m_bHadTz)
            setenv("TZ", m_strOldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string m_strOldTz;
    bool m_bHadTz = false;
};

TEST_F(PointRecordTime, KeepsLocalDateAndTimeOrTheFailureValues) {
    struct Case {
        const char* name;
        std::int64_t time;
        test::Bytes expected; // month, day, year byte, hour, minute, second
    };
    const Case cases[] = {
        {"an ordinary day", 1772600767, {3, 4, 46, 5, 6, 7}},
        {"1980 is year 0", 315532800, {1, 1, 0, 0, 0, 0}},
        {"before 1980 wraps", 0, {1, 1, 246, 0, 0, 0}},
        {"2236 wraps", 8425727999, {12, 31, 0, 23, 59, 59}},
        {"no local time", std::numeric_limits<std::int64_t>::max(), {0, 0, 68, 255, 255, 255}},
    };
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    test::CTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("Data.wsd");
        CSiteData data(path, false, [&] { return c.time; });

        ASSERT_TRUE(data.StoreSweep(test::MakeSweep(1, 1)));

        const test::Bytes file = test::ReadBytes(path);
        ASSERT_EQ(file.size(), 33u + 45 + 37);
        EXPECT_EQ(test::Bytes(file.begin() + 33 + 31, file.begin() + 33 + 37), c.expected);
    }
    EXPECT_TRUE(prompts.m_messages.empty());
}

} // namespace
} // namespace wabrin
