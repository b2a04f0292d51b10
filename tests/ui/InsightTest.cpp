// The collector's added views of the survey: Point Details shows what the file stores
// for a point (not the receiver's live state), the live spectrum follows a sweep, and
// the Channels window summarises the open survey.
#include "ui/CollectorFixture.h"

#include "link/ProtocolFixtures.h"
#include "mapview/MapPicture.h"
#include "plan/SitePlan.h"
#include "survey/SiteData.h"
#include "survey/SurveyFixtures.h"
#include "ui/ChannelsWindow.h"
#include "ui/CoveragePanel.h"
#include "ui/HeldGate.h"
#include "ui/LiveSpectrum.h"
#include "ui/PointDetails.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QStatusBar>
#include <QTimer>
#include <cmath>

namespace wabrin::test {
namespace {

constexpr std::uint32_t kChannel1 = 48240, kChannel6 = 48740, kChannel11 = 49240;

class InsightTest : public CollectorTest {
protected:
    // The collector with the sample plan, and a hand-made survey opened as an existing
    // data file: point 0 far from the centre, point 1 (deleted) at the plan's centre,
    // where a tap in the middle of the view lands.
    CSiteView& ViewWithHandMadeSurvey() {
        Start();
        CSiteView& view = TapToSiteView();
        OpenProjection(SampleProjection());
        const int cx = g_plan.CentreX(), cy = g_plan.CentreY();
        Bytes b = FileStart();
        AddPointWithPowers(b, cx + 300, cy, 1, 2, {-20 * 16, -21 * 16});
        AddPoint(b, cx, cy, 2, 3, /*deleted=*/1);
        for (const int dbm : {-50, -60, -90})
            AddScan(b, kChannel1, static_cast<std::int16_t>(dbm * 16));
        AddScan(b, kChannel11, -2000); // no reading
        AddScan(b, kChannel11, -70 * 16);
        AddScan(b, kChannel11, -76 * 16);
        WriteBytes(DataPath(), b);
        m_prompts.m_answers.push_back(MsgResult::Yes);
        m_prompts.m_files.push_back(DataPath());
        Command(ID_OPEN_DATA_FILE);
        return view;
    }

    void TapCentre(CSiteView& view) {
        const QSize client = view.ClientSize();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          QPoint(client.width() / 2 + 10, client.height() / 2 - 10));
    }
};

TEST_F(InsightTest, PointDetailsShowsThePointsStoredValuesNotTheReceivers) {
    CSiteView& view = ViewWithHandMadeSurvey();
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());
    // The receiver's most recent sweep is of another channel with other powers.
    g_receiverState.WithLock([](ReceiverState& s) {
        s.channelCount = 1;
        s.frequencyList[0] = kChannel6;
        s.slotMaxPower[0] = -16;
        s.slotMaxRangePower[0] = -16;
    });

    Command(ID_POINT_DETAILS);
    EXPECT_TRUE(view.m_bDetailsMode);
    TapCentre(view);
    EXPECT_TRUE(view.m_bDetailsMode); // stays on for the next point
    CPointDetails* pDetails = view.PointDetailsWindow();
    ASSERT_NE(pDetails, nullptr);
    EXPECT_TRUE(pDetails->isVisible());
    EXPECT_EQ(pDetails->windowTitle(), QStringLiteral("Point Details"));
    const QStringList header = pDetails->HeaderLines();
    EXPECT_EQ(header.value(0),
              QStringLiteral("Point 1 at X %1, Y %2").arg(g_plan.CentreX()).arg(g_plan.CentreY()));
    EXPECT_EQ(header.value(1), QStringLiteral("Stored: 2026-03-04 05:06:07"));
    EXPECT_EQ(header.value(2), QStringLiteral("Deleted: yes"));

    const std::vector<QStringList> rows = pDetails->TableRows();
    ASSERT_EQ(rows.size(), 3u);
    // Channel 1: -50, -60, -90; median rank 2 of 3, p90 rank 3, p10 rank 1; 2 of 3 at or
    // above -85.
    const double mean1 = 10 * std::log10((1e-5 + 1e-6 + 1e-9) / 3);
    EXPECT_EQ(rows[1].mid(0, 9),
              (QStringList{"1", "2412", "3", "-50.0", QString::number(mean1, 'f', 1), "-60.0",
                           "-50.0", "-90.0", "66.7"}));
    EXPECT_EQ(rows[2].mid(0, 4), (QStringList{"11", "2462", "2", "-70.0"}));
    EXPECT_EQ(rows[2].value(8), QStringLiteral("100.0"));
    for (const QStringList& row : rows)
        EXPECT_FALSE(row.contains(QStringLiteral("-1"))) << row.join(u',').toStdString();
    // The strip chart scales to the stored readings: -90 to -50 dBm.
    EXPECT_EQ(pDetails->Chart()->LowDbm(), -90);
    EXPECT_EQ(pDetails->Chart()->HighDbm(), -50);
    // The point is shown, not changed, and Location Information is untouched.
    EXPECT_FALSE(view.m_bInfoMode);
    EXPECT_EQ(view.Session().Survey().Data()->GetPointAt(1).deleted, 1);
}

TEST_F(InsightTest, PointDetailsAwayFromEveryPointSaysSoAndOpensNothing) {
    CSiteView& view = ViewWithHandMadeSurvey();
    m_prompts.m_messages.clear();
    Command(ID_POINT_DETAILS);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(5, view.ClientSize().height() / 2));
    EXPECT_EQ(view.PointDetailsWindow(), nullptr);
    EXPECT_TRUE(Contains(m_prompts.m_messages, "No survey point within range."));
}

// A miss must not turn the next tap into a recording: the mode stays on, checked in the
// menu and named in the status bar, until Esc or the command again ends it.
TEST_F(InsightTest, PointDetailsStaysOnAfterAMissUntilTheSurveyorLeavesIt) {
    CSiteView& view = ViewWithHandMadeSurvey();
    QAction* pItem = Frame().Command(ID_POINT_DETAILS);
    ASSERT_NE(pItem, nullptr);
    const int nPoints = view.Session().Survey().Data()->GetPointCount();
    Command(ID_POINT_DETAILS);
    EXPECT_TRUE(pItem->isChecked());
    EXPECT_TRUE(Frame().statusBar()->currentMessage().startsWith(QStringLiteral("Point Details")));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::WhatsThisCursor);
    const QPoint away(5, view.ClientSize().height() / 2);
    for (int tap = 0; tap < 2; ++tap) {
        m_prompts.m_messages.clear();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, away);
        EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{"No survey point within range."});
        EXPECT_TRUE(view.m_bDetailsMode);
    }
    EXPECT_EQ(view.Session().Survey().Data()->GetPointCount(), nPoints); // nothing recorded

    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.m_bDetailsMode);
    EXPECT_FALSE(pItem->isChecked());
    EXPECT_NE(view.viewport()->cursor().shape(), Qt::WhatsThisCursor);
    Command(ID_POINT_DETAILS);
    Command(ID_POINT_DETAILS); // the command again leaves it too
    EXPECT_FALSE(view.m_bDetailsMode);
    EXPECT_FALSE(pItem->isChecked());
    Command(ID_POINT_DETAILS);
    Command(ID_INFO_MODE); // and so does another mode
    EXPECT_FALSE(view.m_bDetailsMode);
    EXPECT_FALSE(pItem->isChecked());
}

TEST_F(InsightTest, ChannelsWindowSummarisesTheLivePoints) {
    ViewWithHandMadeSurvey();
    m_pProfile->WriteProfileString("Settings", "Country", "EU");
    CChannelsWindow* pWindow = CChannelsWindow::Open(DataPath(), -85, nullptr);
    ASSERT_NE(pWindow, nullptr);
    // Only point 0 is live: channel 1 at -20 and -21 dBm.
    const std::vector<QStringList> rows = pWindow->TableRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (QStringList{"1", "2412", "1", "-20.0", "100.0"}));
    EXPECT_EQ(pWindow->AdviceLines().value(0),
              QStringLiteral("Country: EU (2.4 GHz 1-13; 5 GHz 36-64)"));
    EXPECT_EQ(pWindow->AdviceLines().value(1),
              QStringLiteral("2.4 GHz plan 1, 6, 11, best first: 1"));
    delete pWindow;
}

// The country and the four-channel plan are chosen in the window, kept in the profile
// and used by the next window and the report.
TEST_F(InsightTest, ChannelsWindowKeepsTheCountryAndPlanInTheProfile) {
    ViewWithHandMadeSurvey();
    m_pProfile->WriteProfileString("Settings", "Country", "JP");
    CChannelsWindow* pWindow = CChannelsWindow::Open(DataPath(), -85, nullptr);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->m_pCountry->currentData().toString(), QStringLiteral("JP"));
    EXPECT_FALSE(pWindow->m_pFourChannelPlan->isChecked());
    pWindow->m_pFourChannelPlan->setChecked(true);
    EXPECT_EQ(pWindow->AdviceLines().value(1),
              QStringLiteral("2.4 GHz plan 1, 5, 9, 13, best first: 1"));
    pWindow->m_pCountry->setCurrentIndex(pWindow->m_pCountry->findData(QStringLiteral("US")));
    EXPECT_TRUE(pWindow->AdviceLines().value(0).startsWith(QStringLiteral("Country: US")));
    EXPECT_EQ(
        pWindow->AdviceLines().value(1),
        QStringLiteral("Four-channel plan 1, 5, 9, 13 not used: US does not allow channel 13"));
    delete pWindow;
    EXPECT_EQ(m_pProfile->GetProfileString("Settings", "Country", ""), "US");
    EXPECT_EQ(m_pProfile->GetProfileInt("Settings", "FourChannelPlan", 0), 1);
    const AdviceOptions stored = CChannelsWindow::StoredAdviceOptions(-80);
    EXPECT_EQ(std::string(stored.domain.code), "US");
    EXPECT_TRUE(stored.bFourChannelPlan);
    EXPECT_EQ(stored.thresholdDbm, -80);
}

TEST_F(InsightTest, LiveSpectrumIsOffUntilAskedForAndFollowsTheViewsNotifications) {
    Start();
    TapToSiteView();
    QDockWidget* pDock = Frame().LiveSpectrumDock();
    ASSERT_NE(pDock, nullptr);
    EXPECT_FALSE(pDock->isVisible());
    Command(ID_LIVE_SPECTRUM);
    EXPECT_TRUE(pDock->isVisible());
    const int nBefore = Frame().LiveSpectrum()->RefreshCount();
    emit Frame().SiteView()->boardNotified(0);
    EXPECT_TRUE(WaitUntil([&] { return Frame().LiveSpectrum()->RefreshCount() > nBefore; }));
}

// Three live points near the plan's centre, their powers raised by offset dB.
void WriteSurvey(const std::string& path, int offsetDb) {
    const int cx = g_plan.CentreX(), cy = g_plan.CentreY();
    Bytes b = FileStart();
    const int points[][3] = {{cx, cy, -60}, {cx + 100, cy, -70}, {cx, cy + 100, -55}};
    // 40 readings a point, 1/16 dB apart: their peak is precise enough (about 0.4 dB) for
    // 3 dB to be a significant change.
    for (const auto& [x, y, dbm] : points) {
        std::vector<std::int16_t> powers;
        for (int k = 0; k < 40; ++k)
            powers.push_back(static_cast<std::int16_t>((dbm + offsetDb) * 16 - k));
        AddPointWithPowers(b, x, y, 1, 40, powers);
    }
    WriteBytes(path, b);
}

TEST_F(InsightTest, CompareWithMapsTheDifferenceAndPutsTheSummaryInTheStatusBar) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    const std::string after = DataPath("After.wsd"), before = DataPath("Before.wsd");
    WriteSurvey(after, 3);
    WriteSurvey(before, 0);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(after);
    Command(ID_OPEN_DATA_FILE);
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());

    struct Case {
        std::string other;
        const char* summary;
    };
    // Against a copy the difference is nowhere significant: the map is hatched.
    const std::string copy = DataPath("Copy.wsd");
    WriteSurvey(copy, 3);
    const Case cases[] = {
        {copy, "median 0.0 dB; better by >=3 dB 0.0 %; worse by >=3 dB 0.0 %; "
               "no significant change 100.0 %"},
        {before, "median 3.0 dB; better by >=3 dB 100.0 %; worse by >=3 dB 0.0 %; "
                 "no significant change 0.0 %"},
    };
    auto hatchedPixels = [&] {
        const QImage shown = view.Render().copy();
        int n = 0;
        for (int y = shown.height() / 2 - 30; y < shown.height() / 2 + 30; ++y)
            for (int x = shown.width() / 2 - 30; x < shown.width() / 2 + 30; ++x)
                n += shown.pixel(x, y) == kHatchColour;
        return n;
    };
    for (const Case& c : cases) {
        m_prompts.m_files.push_back(c.other);
        Command(ID_COMPARE_WITH);
        EXPECT_EQ(Frame().CompareSummary().toStdString(), c.summary);
        if (c.other == copy) {
            EXPECT_GT(hatchedPixels(), 300) << "a third of the 3600 around the centre";
        } else {
            EXPECT_EQ(hatchedPixels(), 0);
        }
        // The difference is shown in the coverage layer, which Compare With turns on.
        EXPECT_EQ(view.Session().Coverage().ComparedWith(), c.other);
        EXPECT_TRUE(view.Session().Coverage().Enabled());
        EXPECT_TRUE(Frame().CoverageDock()->isVisible());
    }
    EXPECT_EQ(Frame().CoveragePanel()->Legend()->Title(), "peak, all channels, after minus before");
    // The map of the last comparison: +3 dB (better, blue) beside the point at the centre,
    // the plan itself far from every point.
    const QImage on = view.Render().copy();
    view.Session().Coverage().SetEnabled(false);
    const QImage off = view.Render().copy();
    view.Session().Coverage().SetEnabled(true);
    const QSize client = view.ClientSize();
    const QPoint beside(client.width() / 2 + 20, client.height() / 2 - 22); // off the path
    const std::uint32_t colour = view.Session().Coverage().Scale().Colour(3.0);
    const int alpha = static_cast<int>(colour >> 24);
    auto blend = [&](int shift, int plan) {
        return (static_cast<int>((colour >> shift) & 0xff) * alpha + plan * (255 - alpha)) / 255;
    };
    const QRgb plan = off.pixel(beside), shown = on.pixel(beside);
    EXPECT_NEAR(qRed(shown), blend(16, qRed(plan)), 2);
    EXPECT_NEAR(qGreen(shown), blend(8, qGreen(plan)), 2);
    EXPECT_NEAR(qBlue(shown), blend(0, qBlue(plan)), 2);
    EXPECT_GT(qBlue(shown), qRed(shown) + 20);
    const QPoint far(2, client.height() / 2);
    ASSERT_GT(
        g_plan.CentreX() -
            g_plan.ScreenToPlan({0, 0, client.width(), client.height()}, {far.x(), far.y()}).x,
        view.Session().Coverage().Settings().RadiusPixels() + 4);
    EXPECT_EQ(on.pixel(far), off.pixel(far));

    // Turning the map off ends the comparison and clears its summary.
    Frame().Command(ID_VIEW_COVERAGE_MAP)->setChecked(false);
    EXPECT_TRUE(view.Session().Coverage().ComparedWith().empty());
    EXPECT_TRUE(Frame().CompareSummary().isEmpty());
}

// The BEFORE survey is read and mapped on the coverage worker: held there, the window
// goes on handling events and shows what it showed; let go, the comparison is shown.
TEST_F(InsightTest, CompareWithReadsTheBeforeSurveyOffTheWindowsThread) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    const std::string after = DataPath("After.wsd"), before = DataPath("Before.wsd");
    WriteSurvey(after, 3);
    WriteSurvey(before, 0);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(after);
    Command(ID_OPEN_DATA_FILE);
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());

    CHeldGate gate(&CCoverageWorker::SetJobGate);
    m_prompts.m_files.push_back(before);
    Frame().Command(ID_COMPARE_WITH)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return gate.Reached() >= 1; }));
    bool bHandled = false;
    QTimer::singleShot(0, [&] { bHandled = true; });
    EXPECT_TRUE(WaitUntil([&] { return bHandled; }));
    EXPECT_FALSE(view.Session().Coverage().ComparisonSettled());
    EXPECT_TRUE(view.Session().Coverage().ComparedWith().empty());
    EXPECT_TRUE(Frame().CompareSummary().isEmpty());
    view.Render();

    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return view.Session().Coverage().ComparisonSettled(); }));
    EXPECT_EQ(view.Session().Coverage().ComparedWith(), before);
    EXPECT_TRUE(view.Session().Coverage().Enabled());
    EXPECT_EQ(Frame().CompareSummary().toStdString(),
              "median 3.0 dB; better by >=3 dB 100.0 %; worse by >=3 dB 0.0 %; "
              "no significant change 0.0 %");
    EXPECT_TRUE(m_prompts.m_messages.size() == 1u) << "only the open's question";
}

// The dialog says what to choose; the open survey itself is no BEFORE survey.
TEST_F(InsightTest, CompareWithTheOpenSurveyItselfIsRefused) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    WriteSurvey(DataPath(), 0);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(DataPath());
    Command(ID_OPEN_DATA_FILE);
    m_prompts.m_messages.clear();
    m_prompts.m_dialogs.clear();
    m_prompts.m_files.push_back(DataPath());
    Command(ID_COMPARE_WITH);
    ASSERT_EQ(m_prompts.m_dialogs.size(), 1u);
    EXPECT_NE(m_prompts.m_dialogs[0].strTitle.find("Choose the BEFORE Survey"), std::string::npos);
    EXPECT_EQ(
        m_prompts.m_messages,
        std::vector<std::string>{
            "Cannot compare with 'Data.wsd': it is the open survey; choose the BEFORE survey."});
    EXPECT_TRUE(view.Session().Coverage().ComparedWith().empty());
    EXPECT_FALSE(view.Session().Coverage().Enabled());
}

TEST_F(InsightTest, CompareWithASurveyOffThePlanIsRefused) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    WriteSurvey(DataPath(), 0);
    Bytes b = FileStart();
    AddPointWithPowers(b, view.Session().Survey().Plan().width() + 5, 10, 1, 1, {-50 * 16});
    WriteBytes(DataPath("Elsewhere.wsd"), b);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(DataPath());
    Command(ID_OPEN_DATA_FILE);
    m_prompts.m_messages.clear();
    m_prompts.m_files.push_back(DataPath("Elsewhere.wsd"));
    Command(ID_COMPARE_WITH);
    EXPECT_TRUE(Contains(m_prompts.m_messages, "The survey does not lie on this projection."));
    EXPECT_TRUE(view.Session().Coverage().ComparedWith().empty());
    EXPECT_FALSE(view.Session().Coverage().Enabled());
    EXPECT_TRUE(Frame().CompareSummary().isEmpty());
}

// A sweep fed through the receiver and dispatcher as the communication thread feeds it.
class LiveSpectrumTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_receiver.WithLock([](ReceiverState& s) {
            s.recordsPerChannel = 3;
            s.channelCount = 2;
            s.frequencyList[0] = kChannel1;
            s.frequencyList[1] = kChannel6;
        });
    }
    void Reading(std::uint16_t index, int dbm) {
        m_feed.Feed(RecordMessage(index, static_cast<std::int16_t>(dbm * 16)));
    }
    CReceiverState m_receiver;
    CTransmitBuffer m_buffer;
    CBoardFeed m_feed{m_receiver, m_buffer};
};

TEST_F(LiveSpectrumTest, BarsFollowASimulatedSweep) {
    CLiveSpectrum panel(m_receiver);
    m_feed.Feed(BoardMessage(13));
    m_feed.Feed(FrequencyMessage(kChannel1));
    Reading(0, -60);
    Reading(1, -40);
    panel.Refresh();
    ASSERT_EQ(panel.Bars().size(), 2u);
    EXPECT_EQ(panel.Bars()[0].channel, 1);
    EXPECT_EQ(panel.Bars()[0].readings, 2u);
    EXPECT_EQ(panel.Bars()[0].latest, -40 * 16);
    EXPECT_EQ(panel.Bars()[0].maximum, -40 * 16);
    EXPECT_NEAR(*panel.Bars()[0].averageDbm, 10 * std::log10((1e-6 + 1e-4) / 2), 1e-9);
    EXPECT_EQ(panel.Bars()[1].channel, 6);
    EXPECT_EQ(panel.Bars()[1].readings, 0u);

    Reading(2, -70);
    m_feed.Feed(FrequencyMessage(kChannel6));
    Reading(0, -80);
    panel.Refresh();
    EXPECT_EQ(panel.Bars()[0].readings, 3u);
    EXPECT_EQ(panel.Bars()[0].latest, -70 * 16);
    EXPECT_EQ(panel.Bars()[0].maximum, -40 * 16); // held
    EXPECT_EQ(panel.Bars()[1].readings, 1u);
    EXPECT_EQ(panel.Bars()[1].latest, -80 * 16);

    // A new sweep starts every bar afresh, although the table still holds the old records.
    m_feed.Feed(FrequencyMessage(0));
    m_feed.Feed(BoardMessage(13));
    m_feed.Feed(FrequencyMessage(kChannel1));
    Reading(0, -90);
    panel.Refresh();
    EXPECT_EQ(panel.Bars()[0].readings, 1u);
    EXPECT_EQ(panel.Bars()[0].maximum, -90 * 16);
    EXPECT_NEAR(*panel.Bars()[0].averageDbm, -90, 1e-9);
    EXPECT_EQ(panel.Bars()[1].readings, 0u);
}

TEST_F(LiveSpectrumTest, ABurstOfNotificationsRefreshesAtMostOncePerTick) {
    CLiveSpectrum panel(m_receiver);
    const int nStart = panel.RefreshCount();
    for (int i = 0; i < 1000; ++i)
        panel.OnBoardNotify(0);
    EXPECT_EQ(panel.RefreshCount(), nStart); // nothing yet: the timer coalesces
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(WaitUntil([&] { return panel.RefreshCount() > nStart; }));
    QTest::qWait(3 * CLiveSpectrum::kMinRefreshMs);
    const int nRefreshes = panel.RefreshCount() - nStart;
    EXPECT_GE(nRefreshes, 1);
    // One per elapsed tick at most, whatever the number of notifications.
    EXPECT_LE(nRefreshes, timer.elapsed() / CLiveSpectrum::kMinRefreshMs + 1);
}

} // namespace
} // namespace wabrin::test
