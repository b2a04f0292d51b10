// The nearest-point search: the 40-pixel circle, ties, deleted points, failed searches.
#include "survey/SiteData.h"

#include "platform/Prompts.h"
#include "survey/SurveyFixtures.h"

#include <climits>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

// Each test gets m_data over the fixture's own data file; it is declared in this subclass, so the
// base class's m_path is already set when m_data is built.
class NearestPoint : public test::CSurveyFileTest {
protected:
    void SetPoints(std::initializer_list<_scandata> points) {
        for (const _scandata& p : points)
            m_data.AppendPoint(p);
    }
    CSiteData m_data{m_path, false};
};

TEST_F(NearestPoint, EmptyListFindsNothing) {
    _scandata result;
    // With no points the search returns -1, and m_nFoundIndex is -1 as well.
    EXPECT_EQ(m_data.FindNearestPoint(0, 0, result), -1);
    EXPECT_EQ(m_data.m_nFoundIndex, -1);
}

TEST_F(NearestPoint, FindsTheNearestWithinFortyPixelsEarliestOnATie) {
    struct Case {
        const char* name;
        std::vector<_scandata> points;
        int tapX, tapY;
        int expectedIndex; // -1: nothing found
    };
    // The circle is inclusive on squared distances: 24² + 32² = 1600 = 40² is a hit, while 40² +
    // 1² = 1601 misses. Deleted points are still candidates, and a tap at (-30,-20) is 900 + 400 =
    // 1300 from the origin, so it hits.
    const Case cases[] = {
        {"24/32 is on the circle", {{100, 100, -1, 33, 0}}, 124, 132, 0},
        {"40/1 is outside", {{100, 100, -1, 33, 0}}, 140, 101, -1},
        {"0/40 is on the circle", {{100, 100, -1, 33, 0}}, 100, 60, 0},
        {"nearer of two", {{100, 100, -1, 33, 0}, {110, 100, -1, 78, 0}}, 108, 100, 1},
        {"tie goes to the earlier", {{90, 100, -1, 33, 0}, {110, 100, -1, 78, 0}}, 100, 100, 0},
        {"deleted nearer than live", {{100, 100, -1, 33, 0}, {104, 100, -1, 78, 1}}, 103, 100, 1},
        {"tap outside the plan", {{0, 0, -1, 33, 0}}, -30, -20, 0},
        // 65536 squared wraps to 0 in 32 bits; far away must stay far away.
        {"squares that would wrap", {{0, 0, -1, 33, 0}}, 65536, 65536, -1},
        {"extreme tap", {{0, 0, -1, 33, 0}}, INT_MIN, INT_MAX, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own CSiteData, so points from earlier cases never take part.
        CSiteData data(m_dir.File("Data.wsd"), false);
        for (const _scandata& p : c.points)
            data.AppendPoint(p);
        // Sevens in every field show whether a miss leaves the result as it was.
        _scandata result{7, 7, 7, 7, 7};

        const int rc = data.FindNearestPoint(c.tapX, c.tapY, result);

        // A hit returns 0 and reports the index through m_nFoundIndex, and the point through both
        // the result and m_found.
        EXPECT_EQ(rc, c.expectedIndex < 0 ? -1 : 0);
        EXPECT_EQ(data.m_nFoundIndex, c.expectedIndex);
        if (c.expectedIndex >= 0) {
            const _scandata& want = c.points[static_cast<std::size_t>(c.expectedIndex)];
            EXPECT_EQ(result.offset, want.offset);
            EXPECT_EQ(data.m_found.offset, want.offset);
            EXPECT_EQ(data.m_found.deleted, want.deleted);
        } else {
            EXPECT_EQ(result.offset, 7u); // untouched
        }
    }
}

// A miss and a later append leave the found point alone: index 1 at x 500 stays found, so
// DeletePoint marks it and not the newest point at index 2.
TEST_F(NearestPoint, FailedSearchAndLaterStoresKeepTheFoundPoint) {
    ASSERT_TRUE(m_data.StoreSweep(test::MakeSweep(1, 1)));
    m_data.m_nPointX = 500;
    ASSERT_TRUE(m_data.StoreSweep(test::MakeSweep(1, 1)));
    _scandata result;
    ASSERT_EQ(m_data.FindNearestPoint(498, 0, result), 0);
    ASSERT_EQ(m_data.m_nFoundIndex, 1);

    EXPECT_EQ(m_data.FindNearestPoint(250, 250, result), -1);
    m_data.m_nPointX = 505; // a sweep stored while the point is shown
    ASSERT_TRUE(m_data.StoreSweep(test::MakeSweep(1, 1)));

    EXPECT_EQ(m_data.m_nFoundIndex, 1);
    EXPECT_EQ(m_data.m_found.x, 500);
    ASSERT_TRUE(m_data.DeletePoint());
    EXPECT_EQ(m_data.GetPointAt(1).deleted, 1);
    EXPECT_EQ(m_data.GetPointAt(2).deleted, 0);
}

} // namespace
} // namespace wabrin
