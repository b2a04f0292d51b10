// The collector's sessions without a widget: a site project's floors opened, points
// recorded and deleted, a comparison, another floor and back. After every step the coverage
// model's grid is the one a full recompute over the files as they now are gives, with the
// plan's walls made off the window's thread.
#include "coverage/MapArea.h"
#include "mapview/PlanWalls.h"
#include "platform/Prompts.h"
#include "report/SiteFixture.h"
#include "session/CollectorSession.h"
#include "session/CoverageJob.h"
#include "survey/SiteData.h"
#include "survey/SurveyFixtures.h"
#include "ui/HeldGate.h"
#include "ui/WaitForEvents.h"

#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace wabrin {
namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        test::SiteShape shape;
        shape.floors = 2;
        shape.wallPixels = 9; // walls the map reads: the model method's term has something
        m_project = test::WriteSite(m_dir.path().toStdString(), shape);
    }

    std::string InDir(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // Until the plan opening is shown and every recompute has landed.
    bool Settle() {
        return WaitUntil([&] {
            return m_session.Survey().PlanSettled() && m_session.Coverage().Settled() &&
                   m_session.Coverage().ComparisonSettled();
        });
    }

    // The map turned on with that method (none: auto), then the site project opened and
    // settled; the settings, to change further.
    MapSettings MapSiteBy(std::optional<MapMethod> method) {
        MapSettings settings;
        settings.method = method;
        m_session.Coverage().SetSettings(settings);
        m_session.Coverage().SetEnabled(true);
        EXPECT_TRUE(m_session.Site().OpenSiteProject(m_project));
        EXPECT_TRUE(Settle());
        return settings;
    }

    // The map the tool and the report make of the open survey, read afresh from its file,
    // on the plan shown with its walls (none: by distance alone).
    std::vector<double> FullRecompute(bool bWalls = true) const {
        const CSurveySession& survey = m_session.Survey();
        if (!survey.Data() || !survey.ProjectionLoaded())
            return {};
        const MapSettings& s = m_session.Coverage().Settings();
        std::vector<PointSample> points;
        if (!ReadPointSamples(survey.Data()->m_strPath, s.metric, s.selection, s.threshold, points))
            return {};
        const QImage& plan = survey.Plan();
        return MapModelOf(points, GridOnPlan(plan.width(), plan.height(), s.CellPixels()),
                          s.RadiusPixels(), s, bWalls ? WallsOfPlan(plan) : nullptr)
            .Values();
    }

    // The comparison of the open survey with strBefore, both read afresh.
    MapResult FullComparison(const std::string& strBefore) const {
        const CSurveySession& survey = m_session.Survey();
        MapRequest request =
            MapRequestOf(CSiteData(survey.Data()->m_strPath, true), m_session.Coverage().Settings(),
                         survey.Plan().width(), survey.Plan().height());
        request.strBefore = strBefore;
        return ComputeMap(request, nullptr);
    }

    std::vector<double> Shown() const {
        const CMapModel* pGrid = m_session.Coverage().Grid();
        return pGrid ? pGrid->Values() : std::vector<double>();
    }

    static bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k]))))
                return false;
        return true;
    }

    QTemporaryDir m_dir;
    std::string m_project;
    CScriptedPrompts m_prompts;
    CPromptsScope m_scope{m_prompts};
    CCollectorSession m_session;
};

TEST_F(SessionTest, RecordDeleteCompareSwitchFloorAndReopenKeepTheGridEqualToAFullRecompute) {
    CSurveySession& survey = m_session.Survey();
    CSiteSession& site = m_session.Site();
    CCoverageModel& coverage = m_session.Coverage();
    // Local Shepard, whose update in place is its full recompute bit for bit (the other
    // methods keep the variogram and the method of the last full computation).
    MapSettings settings;
    settings.method = MapMethod::Shepard;
    coverage.SetSettings(settings);
    coverage.SetEnabled(true);

    // Open: the first floor's plan and its "after" survey.
    ASSERT_TRUE(site.OpenSiteProject(m_project));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(site.FloorIndex(), 0);
    ASSERT_TRUE(survey.Data());
    EXPECT_EQ(survey.Data()->m_strPath, InDir("floor0-after.wsd"));
    ASSERT_FALSE(FullRecompute().empty());
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
    const int nPoints = survey.Data()->GetPointCount();

    // Record: the point is added in place, with no full recompute.
    int nFull = coverage.FullRecomputes();
    survey.SetRecordingPosition(200, 150);
    ASSERT_TRUE(survey.StoreSweep(test::MakeSweep(3, 4)));
    EXPECT_EQ(survey.Data()->GetPointCount(), nPoints + 1);
    EXPECT_EQ(coverage.FullRecomputes(), nFull);
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));

    // Delete another point: taken out in place.
    const _scandata third = survey.Data()->GetPointAt(3);
    _scandata found;
    ASSERT_TRUE(survey.FindPoint(third.x, third.y, found));
    ASSERT_EQ(survey.FoundIndex(), 3);
    ASSERT_TRUE(survey.DeleteFoundPoint());
    EXPECT_EQ(coverage.FullRecomputes(), nFull);
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));

    // Compare with the floor's "before", then record while comparing.
    bool bShown = false;
    ASSERT_TRUE(coverage.CompareWith(InDir("floor0-before.wsd"), [&](bool b) { bShown = b; }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(bShown);
    EXPECT_EQ(coverage.ComparedWith(), InDir("floor0-before.wsd"));
    EXPECT_GT(coverage.Summary().nodes, 0);
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
    nFull = coverage.FullRecomputes();
    survey.SetRecordingPosition(260, 60);
    ASSERT_TRUE(survey.StoreSweep(test::MakeSweep(3, 4)));
    EXPECT_EQ(coverage.FullRecomputes(), nFull);
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
    // The difference, compared again near the point only, is the whole comparison made
    // afresh from both files.
    const MapResult fresh = FullComparison(InDir("floor0-before.wsd"));
    ASSERT_TRUE(fresh.comparison);
    EXPECT_TRUE(SameValues(coverage.Values(), fresh.comparison->difference));
    EXPECT_EQ(coverage.Unchanged(), fresh.comparison->unchanged);
    EXPECT_EQ(coverage.Summary().median, fresh.comparison->summary.median);
    EXPECT_EQ(coverage.Summary().unchangedPercent, fresh.comparison->summary.unchangedPercent);

    // Another floor: its plan and survey, and the comparison (of the other plan) ends.
    ASSERT_TRUE(site.OpenFloor(1));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(site.FloorIndex(), 1);
    ASSERT_TRUE(survey.Data());
    EXPECT_EQ(survey.Data()->m_strPath, InDir("floor1-after.wsd"));
    EXPECT_EQ(coverage.ComparedWith(), "");
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));

    // Back: the first floor's survey as the file now holds it.
    ASSERT_TRUE(site.OpenFloor(0));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(survey.Data());
    EXPECT_EQ(survey.Data()->GetPointCount(), nPoints + 2);
    EXPECT_EQ(survey.Data()->GetPointAt(3).deleted, 1);
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
}

// Off, the map computes nothing; turned on, it catches up with the points stored meanwhile.
TEST_F(SessionTest, AMapTurnedOnLaterShowsThePointsStoredWhileItWasOff) {
    CSurveySession& survey = m_session.Survey();
    CCoverageModel& coverage = m_session.Coverage();
    ASSERT_TRUE(m_session.Site().OpenSiteProject(m_project));
    ASSERT_TRUE(Settle());
    survey.SetRecordingPosition(120, 80);
    ASSERT_TRUE(survey.StoreSweep(test::MakeSweep(3, 4)));
    EXPECT_EQ(coverage.FullRecomputes(), 0);
    EXPECT_EQ(coverage.Grid(), nullptr);
    coverage.SetEnabled(true);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
}

// The collector maps with the plan's walls as the tool and the report do: made once per
// plan by the first recompute, kept for the later ones, made again for another plan.
// A map that does not read the walls (local Shepard, kriging) never waits for them to be
// made; the first that does makes them.
TEST_F(SessionTest, OnlyAMapThatReadsThePlansWallsMakesThem) {
    CCoverageModel& coverage = m_session.Coverage();
    MapSettings settings = MapSiteBy(MapMethod::Shepard);
    ASSERT_TRUE(coverage.Grid());
    EXPECT_FALSE(coverage.Walls());
    settings.method.reset(); // auto
    coverage.SetSettings(settings);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(coverage.Walls());
}

TEST_F(SessionTest, EveryRecomputeOfAPlanMapsWithItsWallsMadeOnceAndAnotherPlanGetsItsOwn) {
    CSiteSession& site = m_session.Site();
    CCoverageModel& coverage = m_session.Coverage();
    MapSettings settings = MapSiteBy(MapMethod::Model);
    const std::shared_ptr<const CWallMap> pWalls = coverage.Walls();
    ASSERT_TRUE(pWalls);
    EXPECT_TRUE(pWalls->Dark(104, 150)) << "the wall drawn down x = 100..108";
    ASSERT_FALSE(FullRecompute().empty());
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
    ASSERT_NE(coverage.Grid()->Trend().wallLoss, 0.0);
    EXPECT_FALSE(SameValues(Shown(), FullRecompute(false))) << "the walls change the map";

    // Another radius: a full recompute with the same walls, not made again.
    settings.radius = {60, false};
    const int nFull = coverage.FullRecomputes();
    coverage.SetSettings(settings);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(coverage.FullRecomputes(), nFull + 1);
    EXPECT_EQ(coverage.Walls(), pWalls);
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));

    // Another floor's plan: its own walls.
    ASSERT_TRUE(site.OpenFloor(1));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(coverage.Walls());
    EXPECT_NE(coverage.Walls(), pWalls);
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
}

// Held while they are made, the walls leave the window's thread free: an event posted
// meanwhile is handled, and the map comes once they are done.
TEST_F(SessionTest, ThePlansWallsAreMadeOffTheWindowsThread) {
    CCoverageModel& coverage = m_session.Coverage();
    coverage.SetEnabled(true);
    {
        test::CHeldGate gate(&CPlanWalls::SetMakeGate);
        ASSERT_TRUE(m_session.Site().OpenSiteProject(m_project));
        ASSERT_TRUE(WaitUntil([&] { return gate.Reached() == 1; }));
        bool bHandled = false;
        QTimer::singleShot(0, [&] { bHandled = true; });
        EXPECT_TRUE(WaitUntil([&] { return bHandled; }));
        EXPECT_FALSE(coverage.Settled());
        EXPECT_FALSE(coverage.Walls());
        gate.Open();
        ASSERT_TRUE(Settle());
    }
    EXPECT_TRUE(coverage.Walls());
    EXPECT_TRUE(SameValues(Shown(), FullRecompute()));
}

} // namespace
} // namespace wabrin
