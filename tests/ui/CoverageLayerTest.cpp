// The coverage layer of the site view, driven through View > Coverage Map and its panel:
// off it changes no pixel; on it colours the plan near the points and nowhere else; it
// follows stored sweeps and deletions point by point, and the panel's settings.
#include "ui/CollectorFixture.h"

#include "plan/SitePlan.h"
#include "session/CoverageJob.h"
#include "survey/BoardRecord.h"
#include "survey/CompletedSweep.h"
#include "survey/SiteData.h"
#include "survey/SurveyFixtures.h"
#include "ui/CoveragePanel.h"
#include "ui/HeldGate.h"
#include "ui/Info.h"
#include "ui/Markers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <cmath>
#include <functional>

namespace wabrin::test {
namespace {

constexpr std::int16_t Dbm(int dbm) {
    return static_cast<std::int16_t>(dbm * 16);
}

bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

// Holds the coverage worker back at the start of each job until the test opens it.
class CJobGate : public CHeldGate {
public:
    CJobGate() : CHeldGate(&CCoverageWorker::SetJobGate) {}
};

class CoverageLayerTest : public CollectorTest {
protected:
    // The collector with the sample plan and the survey file made of bytes opened.
    CSiteView& ViewWithSurvey(const Bytes& survey) {
        Start();
        CSiteView& view = TapToSiteView();
        OpenProjection(SampleProjection());
        WriteBytes(DataPath(), survey);
        m_prompts.m_answers.push_back(MsgResult::Yes);
        m_prompts.m_files.push_back(DataPath());
        Command(ID_OPEN_DATA_FILE);
        EXPECT_TRUE(view.Session().Survey().DataFileOpen());
        EXPECT_EQ(m_prompts.m_messages.size(), 1u) << m_prompts.m_messages.back(); // the question
        return view;
    }

    void SetCoverageMap(bool bOn) {
        Frame().Command(ID_VIEW_COVERAGE_MAP)->setChecked(bOn);
        QCoreApplication::processEvents(); // the dock's layout
        EXPECT_TRUE(WaitForMap(*Frame().SiteView()));
    }

    CCoveragePanel& Panel() { return *Frame().CoveragePanel(); }

    // The grid a full recompute over the view's survey and plan gives.
    static std::vector<double> FullRecompute(const CSiteView& view) {
        const CSurveySession& survey = view.Session().Survey();
        if (!survey.Data())
            return {};
        return GridOf(survey.Data()->m_strPath, survey.Plan(),
                      view.Session().Coverage().Settings());
    }

    // The grid the worker computes for the survey at strPath, read afresh, on the plan with
    // its walls.
    static std::vector<double> GridOf(const std::string& strPath, const QImage& plan,
                                      const MapSettings& settings) {
        MapRequest request =
            MapRequestOf(CSiteData(strPath, true), settings, plan.width(), plan.height());
        request.pPlanWalls = std::make_shared<CPlanWalls>(plan);
        const MapResult result = ComputeMap(request, nullptr);
        return result.pGrid ? result.pGrid->Values() : std::vector<double>();
    }

    static const std::vector<double>& Values(const CSiteView& view) {
        static const std::vector<double> none;
        return view.Session().Coverage().Grid() ? view.Session().Coverage().Grid()->Values() : none;
    }

    // The client pixel of a plan point.
    static QPoint ToClient(const CSiteView& view, int x, int y) {
        const PlanWindow window{g_plan.ViewLeft(), g_plan.ViewRight(), g_plan.ViewTop(),
                                g_plan.ViewBottom()};
        return window.ToClient(x, y, view.ClientSize());
    }

    // The side of the square part of the plan the view shows after a projection opens.
    static int ViewSide() { return g_plan.ViewRight() - g_plan.ViewLeft(); }
};

TEST_F(CoverageLayerTest, OffTheLayerLeavesEveryPixelOfTheViewAsItWas) {
    Bytes survey = FileStart();
    AddPointWithPowers(survey, 120, 200, 1, 2, {Dbm(-45), Dbm(-50)});
    AddPointWithPowers(survey, 260, 150, 1, 2, {Dbm(-80), Dbm(-82)});
    CSiteView& view = ViewWithSurvey(survey);
    EXPECT_FALSE(view.Session().Coverage().Enabled());
    EXPECT_FALSE(Frame().CoverageDock()->isVisible());
    const QImage before = view.Render().copy();

    SetCoverageMap(true);
    EXPECT_TRUE(view.Session().Coverage().Enabled());
    EXPECT_TRUE(Frame().CoverageDock()->isVisible());
    ASSERT_NE(view.Session().Coverage().Grid(), nullptr);
    EXPECT_EQ(view.Session().Coverage().Grid()->LiveSampleCount(), 2);

    SetCoverageMap(false);
    EXPECT_FALSE(Frame().CoverageDock()->isVisible());
    EXPECT_EQ(view.Render(), before);
    // Settings chosen while the layer is off change nothing either.
    Panel().m_pMetric->setCurrentIndex(static_cast<int>(Metric::Mean));
    Panel().m_pOpacity->setValue(100);
    EXPECT_EQ(view.Render(), before);
}

TEST_F(CoverageLayerTest, NearAPointTheScaleColourOverThePlanFarFromEveryPointThePlanAlone) {
    Start();
    TapToSiteView();
    OpenProjection(SampleProjection());
    const int s = ViewSide();
    ASSERT_GT(s, 200);
    const int px = s / 4, py = s / 2; // left of the centre marker, clear of the panels
    Bytes survey = FileStart();
    AddPointWithPowers(survey, px, py, 1, 3, {Dbm(-40), Dbm(-44), Dbm(-60)});
    WriteBytes(DataPath(), survey);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(DataPath());
    Command(ID_OPEN_DATA_FILE);
    CSiteView& view = *Frame().SiteView();

    SetCoverageMap(true);
    Panel().m_pRadius->setValue(60);
    ASSERT_TRUE(WaitForMap(view));
    const QImage off = [&] {
        view.Session().Coverage().SetEnabled(false);
        QImage image = view.Render().copy();
        view.Session().Coverage().SetEnabled(true);
        return image;
    }();
    const QImage on = view.Render();
    ASSERT_EQ(on.size(), off.size());

    // Within the radius every node takes the one point's peak, -40 dBm: the scale's colour
    // at the panel's opacity over the plan. Beside the circle (radius 10 client pixels).
    const QPoint at = ToClient(view, px, py);
    const std::uint32_t colour = view.Session().Coverage().Scale().Colour(-40.0);
    const int alpha = static_cast<int>(colour >> 24);
    EXPECT_EQ(alpha, 153); // 60 %
    for (const QPoint near : {at + QPoint(15, 0), at + QPoint(0, -16), at + QPoint(-14, 9)}) {
        const QRgb plan = off.pixel(near), shown = on.pixel(near);
        const int expected[] = {
            (static_cast<int>((colour >> 16) & 0xff) * alpha + qRed(plan) * (255 - alpha)) / 255,
            (static_cast<int>((colour >> 8) & 0xff) * alpha + qGreen(plan) * (255 - alpha)) / 255,
            (static_cast<int>(colour & 0xff) * alpha + qBlue(plan) * (255 - alpha)) / 255};
        EXPECT_NEAR(qRed(shown), expected[0], 2) << near.x() << "," << near.y();
        EXPECT_NEAR(qGreen(shown), expected[1], 2) << near.x() << "," << near.y();
        EXPECT_NEAR(qBlue(shown), expected[2], 2) << near.x() << "," << near.y();
    }
    // Farther than the radius (and a cell) from the point the plan shows unchanged.
    for (const QPoint far : {ToClient(view, px + 80, py), ToClient(view, px, py + 75),
                             ToClient(view, px - 70, py - 40)})
        EXPECT_EQ(on.pixel(far), off.pixel(far)) << far.x() << "," << far.y();
}

TEST_F(CoverageLayerTest, AStoredSweepIsAddedToTheGridAloneAndEqualsAFullRecompute) {
    SelectChannels({0}); // channel 1: a short sweep
    Bytes survey = FileStart();
    AddPointWithPowers(survey, 100, 100, 1, 2, {Dbm(-55), Dbm(-58)});
    AddPointWithPowers(survey, 300, 120, 1, 2, {Dbm(-75), Dbm(-70)});
    CSiteView& view = ViewWithSurvey(survey);
    // How often a tap until its point is stored draws the plan layer.
    auto layerBuildsOfATap = [&](int x, int y) {
        QCoreApplication::processEvents();
        view.Render();
        const int nBefore = view.PlanLayerBuilds();
        const int nPoints = view.Session().Survey().Data()->GetPointCount();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, ToClient(view, x, y));
        EXPECT_TRUE(WaitUntil(
            [&] { return view.Session().Survey().Data()->GetPointCount() == nPoints + 1; }));
        QCoreApplication::processEvents();
        view.Render();
        return view.PlanLayerBuilds() - nBefore;
    };
    const int nBuildsOff = layerBuildsOfATap(220, 260);
    SetCoverageMap(true);
    // Local Shepard, whose update in place is its full recompute bit for bit (the other
    // methods keep the variogram and the method of the last full computation).
    Panel().m_pMethod->setCurrentIndex(1 + static_cast<int>(MapMethod::Shepard));
    // The method's recompute runs off the window's thread; the tap comes after it has landed.
    ASSERT_TRUE(WaitForMap(view));
    const int nFull = view.Session().Coverage().FullRecomputes();
    const int nUpdates = view.Session().Coverage().PointUpdates();
    ASSERT_EQ(view.Session().Coverage().Grid()->LiveSampleCount(), 3);

    // A tap beside the first point: the new point shares nodes with it. It draws the plan
    // no more often than with the layer off.
    EXPECT_EQ(layerBuildsOfATap(160, 130), nBuildsOff);
    ASSERT_EQ(view.Session().Survey().Data()->GetPointCount(), 4);
    EXPECT_EQ(view.Session().Coverage().FullRecomputes(), nFull);
    EXPECT_EQ(view.Session().Coverage().PointUpdates(), nUpdates + 1);
    EXPECT_EQ(view.Session().Coverage().Grid()->LiveSampleCount(), 4);
    EXPECT_TRUE(SameValues(Values(view), FullRecompute(view)));
    // The new point's own node holds its peak.
    const _scandata point = view.Session().Survey().Data()->GetPointAt(3);
    const CMapModel& grid = *view.Session().Coverage().Grid();
    if (point.x % grid.Size().cell == 0 && point.y % grid.Size().cell == 0) {
        EXPECT_DOUBLE_EQ(grid.Value(point.x / grid.Size().cell, point.y / grid.Size().cell),
                         point.maxPower / 16.0);
    }
}

TEST_F(CoverageLayerTest, ADeletedPointLeavesTheGridAsIfItHadNeverBeenThere) {
    Bytes survey = FileStart();
    AddPointWithPowers(survey, 100, 100, 1, 1, {Dbm(-50)});
    AddPointWithPowers(survey, 140, 100, 1, 1, {Dbm(-90)});
    AddPointWithPowers(survey, 400, 300, 1, 1, {Dbm(-65)}); // alone: its nodes go blank
    Bytes without = FileStart();
    AddPointWithPowers(without, 100, 100, 1, 1, {Dbm(-50)});
    AddPointWithPowers(without, 140, 100, 1, 1, {Dbm(-90)});
    const std::string withoutPath = DataPath("Without.wsd");
    WriteBytes(withoutPath, without);
    CSiteView& view = ViewWithSurvey(survey);
    SetCoverageMap(true);
    const int nFull = view.Session().Coverage().FullRecomputes();
    const CMapModel& grid = *view.Session().Coverage().Grid();
    const int cell = grid.Size().cell;
    ASSERT_EQ(grid.Value(400 / cell, 300 / cell), -65.0);
    const std::vector<double> before = Values(view);

    // A tap there in Location Information mode, "Delete This Point", Yes. (The plan is
    // centred on the point first, so that it is in the view.)
    g_plan.SetCentreX(400);
    g_plan.SetCentreY(300);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    QTimer::singleShot(0, [] {
        if (auto* pDialog = qobject_cast<CInfo*>(QApplication::activeModalWidget()))
            pDialog->findChild<QPushButton*>(QStringLiteral("control1032"))->click();
    });
    Command(ID_INFO_MODE);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, ToClient(view, 400, 300));
    ASSERT_EQ(view.Session().Survey().Data()->GetPointAt(2).deleted, 1);

    EXPECT_EQ(view.Session().Coverage().FullRecomputes(), nFull);
    EXPECT_EQ(view.Session().Coverage().Grid()->LiveSampleCount(), 2);
    EXPECT_TRUE(std::isnan(grid.Value(400 / cell, 300 / cell)));
    EXPECT_FALSE(SameValues(Values(view), before));
    // The grid of a survey that never had the point.
    EXPECT_TRUE(SameValues(Values(view), GridOf(withoutPath, view.Session().Survey().Plan(),
                                                view.Session().Coverage().Settings())));
}

// Two sweeps at (100,100) are one position whose readings are pooled: deleting one of
// them leaves the other's readings there, as a full recompute gives them.
TEST_F(CoverageLayerTest, DeletingOneOfTwoSweepsAtAPositionLeavesTheOthersReadings) {
    Bytes survey = FileStart();
    AddPointWithPowers(survey, 100, 100, 1, 1, {Dbm(-50)});
    AddPointWithPowers(survey, 100, 100, 1, 1, {Dbm(-80)});
    AddPointWithPowers(survey, 300, 200, 1, 1, {Dbm(-65)});
    CSiteView& view = ViewWithSurvey(survey);
    SetCoverageMap(true);
    const int cell = view.Session().Coverage().Grid()->Size().cell;
    ASSERT_EQ(view.Session().Coverage().Grid()->Value(100 / cell, 100 / cell), -50.0)
        << "the pooled peak";

    g_plan.SetCentreX(100);
    g_plan.SetCentreY(100);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    QTimer::singleShot(0, [] {
        if (auto* pDialog = qobject_cast<CInfo*>(QApplication::activeModalWidget()))
            pDialog->findChild<QPushButton*>(QStringLiteral("control1032"))->click();
    });
    Command(ID_INFO_MODE);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, ToClient(view, 100, 100));
    const _scandata first = view.Session().Survey().Data()->GetPointAt(0);
    const _scandata second = view.Session().Survey().Data()->GetPointAt(1);
    ASSERT_EQ(first.deleted + second.deleted, 1);
    ASSERT_TRUE(WaitForMap(view)); // the position's readings are pooled again
    const double left = (first.deleted ? second : first).maxPower / 16.0;
    EXPECT_EQ(view.Session().Coverage().Grid()->Value(100 / cell, 100 / cell), left);
    EXPECT_TRUE(SameValues(Values(view), FullRecompute(view)));
}

// A recompute held back on the worker: the window goes on handling events, shows the last
// map, stores a sweep; a newer setting supersedes the one held; once the work is let go
// the map is the newer setting's over every point, the one stored meanwhile included.
TEST_F(CoverageLayerTest, ARecomputeRunsOffTheWindowsThreadWhileTheLastMapStaysShown) {
    SelectChannels({0});
    Bytes survey = FileStart();
    AddPointWithPowers(survey, 100, 100, 1, 2, {Dbm(-55), Dbm(-58)});
    AddPointWithPowers(survey, 300, 120, 1, 2, {Dbm(-75), Dbm(-70)});
    CSiteView& view = ViewWithSurvey(survey);
    SetCoverageMap(true);
    const std::vector<double> shown = Values(view);
    const int nFull = view.Session().Coverage().FullRecomputes();

    CJobGate gate;
    Panel().m_pRadius->setValue(60);
    ASSERT_TRUE(WaitUntil([&] { return gate.Reached() == 1; }));
    bool bHandled = false;
    QTimer::singleShot(0, [&] { bHandled = true; });
    EXPECT_TRUE(WaitUntil([&] { return bHandled; }));
    EXPECT_FALSE(view.Session().Coverage().Settled());
    EXPECT_TRUE(SameValues(Values(view), shown)) << "the last map stays shown";
    view.Render();

    // A sweep stored meanwhile, and a newer radius.
    const int nPoints = view.Session().Survey().Data()->GetPointCount();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, ToClient(view, 160, 130));
    ASSERT_TRUE(
        WaitUntil([&] { return view.Session().Survey().Data()->GetPointCount() == nPoints + 1; }));
    Panel().m_pRadius->setValue(80);
    EXPECT_FALSE(view.Session().Coverage().Settled());

    gate.Open();
    ASSERT_TRUE(WaitForMap(view));
    EXPECT_EQ(view.Session().Coverage().FullRecomputes(), nFull + 2);
    EXPECT_EQ(view.Session().Coverage().Grid()->Radius(), 80);
    EXPECT_EQ(view.Session().Coverage().Grid()->LiveSampleCount(), 3);
    EXPECT_TRUE(SameValues(Values(view), FullRecompute(view)));
}

TEST_F(CoverageLayerTest, PanelChangesRecomputeTheGridOrRecolourIt) {
    Bytes survey = FileStart();
    // Two channels of two readings each: 1 (48240) and 6 (48740) differ.
    AddPoint(survey, 100, 100, 2, 2);
    AddScan(survey, 48240, Dbm(-50));
    AddScan(survey, 48240, Dbm(-80));
    AddScan(survey, 48740, Dbm(-70));
    AddScan(survey, 48740, Dbm(-90));
    AddPointWithPowers(survey, 300, 200, 1, 2, {Dbm(-60), Dbm(-62)});
    CSiteView& view = ViewWithSurvey(survey);
    SetCoverageMap(true);
    CCoveragePanel& panel = Panel();
    auto channelItem = [&](const char* text) { return panel.m_pChannels->findText(text); };

    struct Case {
        const char* name;
        std::function<void()> change;
        bool bRecomputes;
        std::function<void(const CCoverageModel&)> check;
    };
    const Case cases[] = {
        {"metric mean", [&] { panel.m_pMetric->setCurrentIndex(int(Metric::Mean)); }, true,
         [](const CCoverageModel& l) { EXPECT_EQ(l.Settings().metric, Metric::Mean); }},
        {"channel 6", [&] { panel.m_pChannels->setCurrentIndex(channelItem("Channel 6")); }, true,
         [](const CCoverageModel& l) {
             // Point 2 has no reading on channel 6.
             EXPECT_EQ(l.Grid()->LiveSampleCount(), 1);
         }},
        {"radius", [&] { panel.m_pRadius->setValue(60); }, true,
         [](const CCoverageModel& l) { EXPECT_EQ(l.Grid()->Radius(), 60); }},
        {"occupancy", [&] { panel.m_pMetric->setCurrentIndex(int(Metric::Occupancy)); }, true,
         [&](const CCoverageModel& l) {
             EXPECT_TRUE(panel.m_pThreshold->isEnabled());
             EXPECT_EQ(l.Grid()->Value(25, 25), 50.0); // -70 at or above -85, -90 below
         }},
        {"threshold", [&] { panel.m_pThreshold->setValue(-95); }, true,
         [](const CCoverageModel& l) { EXPECT_EQ(l.Grid()->Value(25, 25), 100.0); }},
        {"automatic scale", [&] { panel.m_pScale->setCurrentIndex(1); }, false,
         [](const CCoverageModel& l) { EXPECT_EQ(l.Scale().Min(), 99.5); }}, // around 100 %
        {"bands", [&] { panel.m_pColours->setCurrentIndex(1); }, false,
         [](const CCoverageModel& l) {
             // Of occupancy: its own bands, not the power's.
             EXPECT_EQ(l.Scale().GetKind(), CColourScale::Kind::OccupancyBands);
         }},
        {"opacity", [&] { panel.m_pOpacity->setValue(25); }, false,
         [](const CCoverageModel& l) { EXPECT_DOUBLE_EQ(l.Scale().Opacity(), 0.25); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int nFull = view.Session().Coverage().FullRecomputes();
        const QImage before = view.Render().copy();
        c.change();
        ASSERT_TRUE(WaitForMap(view));
        EXPECT_EQ(view.Session().Coverage().FullRecomputes(), nFull + (c.bRecomputes ? 1 : 0));
        EXPECT_TRUE(SameValues(Values(view), FullRecompute(view)));
        c.check(view.Session().Coverage());
        EXPECT_NE(view.Render(), before);
        EXPECT_EQ(panel.Legend()->Title(), MapTitle(view.Session().Coverage().Settings()));
    }
    EXPECT_EQ(panel.Legend()->Title(), "occupancy, channel 6");
}

// With the map on channel 6, a marker is coloured by its channel-6 level on the map's
// scale, not by its strongest power on any channel; a point that never swept channel 6 is
// hollow. Off (the map, or the panel's option), the markers' own band colours come back.
TEST_F(CoverageLayerTest, MarkersFollowTheMapsMetricChannelAndScale) {
    Start();
    TapToSiteView();
    OpenProjection(SampleProjection());
    const int s = ViewSide();
    const QPoint a(s / 4, s / 2), b(s / 4 + 60, s / 2 + 40); // clear of the panels and centre
    Bytes survey = FileStart();
    AddPoint(survey, a.x(), a.y(), 2, 1); // -25 dBm on channel 1 (white band), -80 on 6
    AddScan(survey, 48240, Dbm(-25));
    AddScan(survey, 48740, Dbm(-80));
    AddPointWithPowers(survey, b.x(), b.y(), 1, 1, {Dbm(-55)}); // channel 1 alone
    WriteBytes(DataPath(), survey);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(DataPath());
    Command(ID_OPEN_DATA_FILE);
    CSiteView& view = *Frame().SiteView();
    // Inside a circle, off the path line that runs from a's centre down to b's.
    const QPoint off(3, -4);
    auto centre = [&](QPoint p) { return view.Render().pixel(ToClient(view, p.x(), p.y()) + off); };
    EXPECT_EQ(centre(a), BandColour(4).rgb());
    EXPECT_EQ(centre(b), BandColour(2).rgb());

    SetCoverageMap(true);
    ASSERT_TRUE(Panel().m_pMarkersFollow->isChecked()) << "on by default with the map";
    Panel().m_pChannels->setCurrentIndex(Panel().m_pChannels->findText("Channel 6"));
    ASSERT_TRUE(WaitForMap(view));
    ASSERT_EQ(view.Session().Coverage().Settings().nChannel, 6);
    const CColourScale& scale = view.Session().Coverage().Scale();
    EXPECT_EQ(centre(a), scale.OpaqueColour(-80.0));
    // Hollow: inside the dashed ring the picture under it shows, as it does beside it.
    const QPoint inB = ToClient(view, b.x(), b.y());
    const QImage shown = view.Render();
    EXPECT_EQ(shown.pixel(inB + off), shown.pixel(inB + QPoint(-4, 4)));
    EXPECT_NE(shown.pixel(inB + off), BandColour(2).rgb());

    // The map's scale: bands put -80 in the red band.
    Panel().m_pColours->setCurrentIndex(1);
    ASSERT_TRUE(WaitForMap(view));
    EXPECT_EQ(centre(a), QColor(192, 0, 0).rgb());

    Panel().m_pMarkersFollow->setChecked(false);
    ASSERT_TRUE(WaitForMap(view));
    EXPECT_EQ(centre(a), BandColour(4).rgb());
    Panel().m_pMarkersFollow->setChecked(true);
    SetCoverageMap(false);
    EXPECT_EQ(centre(a), BandColour(4).rgb());
    EXPECT_EQ(centre(b), BandColour(2).rgb());
}

// The channel list puts what the survey measured first and marks the rest, so an
// unmeasured channel is not mistaken for a coverage hole; the choice survives the reorder.
TEST_F(CoverageLayerTest, TheChannelListShowsTheMeasuredChannelsFirst) {
    Bytes survey = FileStart();
    AddPoint(survey, 100, 100, 2, 1); // channels 1 and 6
    AddScan(survey, 48240, Dbm(-50));
    AddScan(survey, 48740, Dbm(-70));
    AddPointWithPowers(survey, 300, 200, 1, 1, {Dbm(-60)});
    CSiteView& view = ViewWithSurvey(survey);
    SetCoverageMap(true);
    QComboBox& list = *Panel().m_pChannels;
    ASSERT_EQ(list.count(), 3 + 26);
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.itemText(i));
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"All channels", "2.4 GHz band", "5 GHz band",
                                            "Channel 1", "Channel 6", "Channel 2 (not measured)"}));
    EXPECT_EQ(texts.back(), "Channel 161 (not measured)");

    // Choosing an unmeasured channel maps it (and says it was not measured).
    list.setCurrentIndex(list.findText("Channel 2 (not measured)"));
    ASSERT_TRUE(WaitForMap(view));
    EXPECT_EQ(view.Session().Coverage().Settings().nChannel, 2);
    EXPECT_EQ(list.currentText(), "Channel 2 (not measured)");

    // A sweep of channel 2 stored: the list follows, the choice stays.
    CompletedSweep sweep;
    sweep.channelCount = 1;
    sweep.recordsPerChannel = 1;
    sweep.frequencyList[0] = 48340;
    sweep.records.resize(1);
    SetTotalPower(sweep.records[0].data(), Dbm(-66));
    view.Session().Survey().SetRecordingPosition(200, 150);
    ASSERT_TRUE(view.Session().Survey().StoreSweep(sweep)); // the map takes the point in
    EXPECT_EQ(list.currentText(), "Channel 2");
    EXPECT_EQ(list.itemText(4), "Channel 2");
}

} // namespace
} // namespace wabrin::test
