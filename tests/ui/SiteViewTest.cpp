// The site view on the simulated board: the plan, the data file, recording a point
// by a tap, inspecting and deleting it, and what a tap does in each situation.
#include "ui/CollectorFixture.h"

#include "plan/SitePlan.h"
#include "survey/SiteData.h"
#include "ui/Info.h"
#include "ui/Markers.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace wabrin::test {
namespace {

// Fixture for the site-view behaviour tests; SiteViewWithPlan stops at the loaded sample plan.
class SiteViewTest : public CollectorTest {
protected:
    // The collector up to a site view with the sample plan loaded.
    CSiteView& SiteViewWithPlan() {
        Start();
        CSiteView& view = TapToSiteView();
        OpenProjection(SampleProjection());
        return view;
    }

    // QFileInfo reports 0 for a file that does not exist.
    static qint64 FileSize(const std::string& path) {
        return QFileInfo(QString::fromStdString(path)).size();
    }
};

TEST_F(SiteViewTest, TheSampleProjectionIsDrawnOverBlackAtZoom100) {
    CSiteView& view = SiteViewWithPlan();
    // gtest evaluates the streamed front() only when the assertion fails, and then the list is not
    // empty.
    ASSERT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();
    ASSERT_TRUE(view.Session().Survey().ProjectionLoaded());
    const QImage& plan = view.Session().Survey().Plan();
    ASSERT_FALSE(plan.isNull());
    const QSize client = view.ClientSize();
    const int W = client.width(), H = client.height();

    // Put the centre on the plan's right edge: the right half of the view lies
    // beyond the picture.
    view.OnHScroll(5, plan.width());
    // Grab paints the view; the pixel checks and m_panelTexts below are read from that paint.
    QImage shown = Grab(view);
    EXPECT_TRUE(Contains(view.m_panelTexts, "ZOOM = 100%"));
    EXPECT_TRUE(Contains(view.m_panelTexts, "Projection = sample.qpf (" +
                                                std::to_string(FileSize(SampleProjection())) +
                                                " bytes)"));
    // Left of the centre the plan's pixels (nearest pixel, one either way for rounding),
    // right of it black; the panels and the centre marker are left out.
    PlanWindow window{g_plan.ViewLeft(), g_plan.ViewRight(), g_plan.ViewTop(), g_plan.ViewBottom()};
    int nPlanChecked = 0;
    // Samples a sparse grid from y = 60 to H - 40, clear of the panels, and keeps 24 pixels either
    // side of the centre marker.
    for (int y = 60; y < H - 40; y += 37) {
        for (int x = 8; x < W / 2 - 24; x += 41) {
            // Maps a screen pixel linearly into the view window. With left 1000, right 1800 and W
            // = 800, x = 49 gives px = 1049; y maps the same way.
            const int px = window.left + (window.right - window.left) * x / W;
            const int py = window.top + (window.bottom - window.top) * y / H;
            // Samples that fall outside the picture are skipped; valid() also guards the 3 by 3
            // search at the plan's edges.
            if (px < 0 || py < 0 || px >= plan.width() || py >= plan.height())
                continue;
            bool bMatch = false;
            for (int dy = -1; dy <= 1 && !bMatch; ++dy)
                for (int dx = -1; dx <= 1 && !bMatch; ++dx)
                    bMatch = plan.valid(px + dx, py + dy) &&
                             shown.pixel(x, y) == plan.pixel(px + dx, py + dy);
            EXPECT_TRUE(bMatch) << "at " << x << "," << y;
            ++nPlanChecked;
        }
        // Past the right edge of the plan, where the centre now sits, the view must be black.
        for (int x = W / 2 + 24; x < W; x += 41)
            EXPECT_EQ(shown.pixel(x, y), qRgb(0, 0, 0)) << "at " << x << "," << y;
    }
    // More than 10 plan samples must have been compared, so a view that is all skipped or all
    // black cannot pass.
    EXPECT_GT(nPlanChecked, 10);
}

// Keeps the first 146 bytes and half of what follows. The plan must still open without a prompt
// and report the share read in the status bar.
TEST_F(SiteViewTest, APlanWhosePictureEndsEarlyOpensAndTheStatusBarSaysHowMuchWasRead) {
    std::ifstream in(SampleProjection(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Halves only the bytes after the first 146.
    bytes.resize(146 + (bytes.size() - 146) / 2);
    const std::string cut = DataPath("cut.qpf");
    std::ofstream(cut, std::ios::binary) << bytes;
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(cut);
    ASSERT_TRUE(view.Session().Survey().ProjectionLoaded());
    EXPECT_TRUE(m_prompts.m_messages.empty());
    const QString status = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(status.startsWith("Only ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith("% of the picture of 'cut.qpf' could be read; the rest is white."))
        << status.toStdString();
    // The whole plan next: nothing to say.
    Frame().statusBar()->clearMessage();
    // Opening the whole sample after the cut one must leave the cleared status bar empty.
    OpenProjection(SampleProjection());
    EXPECT_TRUE(Frame().statusBar()->currentMessage().isEmpty());
}

// Both the file on disk and the log panel must report 33 bytes, and the scan count 0.
TEST_F(SiteViewTest, ANewDataFileIs33BytesLong) {
    CSiteView& view = SiteViewWithPlan();
    NewDataFile(DataPath());
    // The panel texts checked below come from this paint.
    Grab(view);
    EXPECT_TRUE(view.Session().Survey().DataFileOpen());
    EXPECT_EQ(FileSize(DataPath()), 33);
    EXPECT_TRUE(Contains(view.m_panelTexts, "Log = Data.wsd (33 bytes)"));
    EXPECT_TRUE(Contains(view.m_panelTexts, "Scans = 0"));
}

// Whatever way a scroll bar's value changes, the plan follows: the box shows the centre.
TEST_F(SiteViewTest, EveryChangeOfAScrollBarMovesThePlanToTheBox) {
    CSiteView& view = SiteViewWithPlan();
    ASSERT_TRUE(view.Session().Survey().ProjectionLoaded());
    const struct {
        const char* name;
        std::function<void(QScrollBar&)> change;
    } ways[] = {
        {"scroll here", [](QScrollBar& bar) { bar.setValue(bar.maximum() / 4); }},
        {"page click",
         [](QScrollBar& bar) { bar.triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"arrow click",
         [](QScrollBar& bar) { bar.triggerAction(QAbstractSlider::SliderSingleStepSub); }},
        {"drag",
         [](QScrollBar& bar) {
             // Pressing, moving and releasing the slider goes through the same signals a mouse
             // drag does.
             bar.setSliderDown(true);
             bar.setSliderPosition(bar.maximum() * 3 / 4);
             bar.setSliderDown(false);
         }},
    };
    for (const auto& way : ways) {
        for (QScrollBar* pBar : {view.horizontalScrollBar(), view.verticalScrollBar()}) {
            const bool bHorizontal = pBar == view.horizontalScrollBar();
            SCOPED_TRACE(std::string(way.name) + (bHorizontal ? ", horizontal" : ", vertical"));
            const auto centre = [&] { return bHorizontal ? g_plan.CentreX() : g_plan.CentreY(); };
            // Recentres before each trial so that each way, forward or back, is sure to move the
            // centre.
            view.OnHScroll(5, view.Session().Survey().Plan().width() / 2);
            view.OnVScroll(5, view.Session().Survey().Plan().height() / 2);
            const int before = centre();
            way.change(*pBar);
            QCoreApplication::processEvents();
            EXPECT_NE(centre(), before);
            EXPECT_EQ(pBar->value(), centre());
            EXPECT_EQ(pBar->sliderPosition(), centre());
        }
    }
}

TEST_F(SiteViewTest, NamesTypedWithoutAnExtensionGetTheLowerCaseOne) {
    Start();
    CSiteView& view = TapToSiteView();
    std::string projection = SampleProjection();
    // Strips the four characters of ".qpf".
    projection.resize(projection.size() - 4); // "sample", as the surveyor types it
    OpenProjection(projection);
    EXPECT_TRUE(view.Session().Survey().ProjectionLoaded());
    EXPECT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages.front();

    // "Survey" must open as Survey.wsd, which is checked on disk.
    NewDataFile(DataPath("Survey"));
    EXPECT_TRUE(view.Session().Survey().DataFileOpen());
    EXPECT_EQ(FileSize(DataPath("Survey.wsd")), 33);
}

TEST_F(SiteViewTest, ARecordTapCentresSweepsAndStoresAPointDrawnInItsCoverageColour) {
    SelectChannels({0, 10}); // channel 1 and channel 11
    CSiteView& view = SiteViewWithPlan();
    NewDataFile(DataPath());
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());
    const QSize client = view.ClientSize();
    const QPoint tap(client.width() / 3, client.height() / 2 + 30);
    // The tap's plan coordinates under the view before the click. The tap must centre the plan
    // there and record the point at exactly these values.
    const auto [px, py] =
        g_plan.ScreenToPlan(PlanRect{0, 0, client.width(), client.height()}, {tap.x(), tap.y()});

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, tap);
    EXPECT_EQ(g_plan.CentreX(), px);
    EXPECT_EQ(g_plan.CentreY(), py);
    EXPECT_EQ(view.horizontalScrollBar()->value(), px);
    EXPECT_EQ(view.verticalScrollBar()->value(), py);
    // Command 13 went out with the two selected channels; the board sweeps them.
    EXPECT_EQ(g_receiverState.Readout().channelCount, 2);
    // Exactly one command 13, so the tap started a single sweep.
    EXPECT_TRUE(WaitUntil([&] { return CommandsSent(13) == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return view.Session().Survey().Data()->GetPointCount() == 1; }));

    const ReceiverReadout done = g_receiverState.Readout();
    // 33 header bytes, then 45, then 37 bytes for each record of each of the 2 channels. Were it
    // 500 records, that is 33 + 45 + 37000 = 37078.
    EXPECT_EQ(FileSize(DataPath()), 33 + 45 + 37 * 2 * done.recordsPerChannel);
    const _scandata point = view.Session().Survey().Data()->GetPointAt(0);
    EXPECT_EQ(point.x, px);
    EXPECT_EQ(point.y, py);
    EXPECT_EQ(point.maxPower, done.sweepMaxPower);

    // The circle sits under the centre marker; beside the marker's white middle it
    // shows the band colour of the point's peak power.
    const QImage shown = Grab(view);
    // Reads 6 pixels either side of the centre, beside the marker's white middle, where the
    // point's circle shows its colour.
    const QColor colour = BandColour(CoverageBand(point.maxPower));
    EXPECT_EQ(shown.pixel(client.width() / 2 + 6, client.height() / 2), colour.rgb());
    EXPECT_EQ(shown.pixel(client.width() / 2 - 6, client.height() / 2), colour.rgb());
    EXPECT_TRUE(Contains(view.m_panelTexts, "Scans = 1"));
    EXPECT_TRUE(Contains(view.m_panelTexts,
                         "Log = Data.wsd (" + std::to_string(FileSize(DataPath())) + " bytes)"));
}

// maxPower is in sixteenths and cut to whole dBm: -1455 is -90.94 dBm, which counts as -90 and
// falls in band 1. Band 0 is below -90, band 1 runs -90 to -71, band 2 -70 to -51, band 3 -50 to
// -31, and band 4 is -30 and above.
TEST(CoverageBands, PowerInWholeDbmPicksTheBand) {
    struct Case {
        std::int16_t maxPower;
        int band;
    };
    const Case cases[] = {{-2000, 0},    {-91 * 16, 0}, {-90 * 16, 1}, {-1455, 1},    {-71 * 16, 1},
                          {-70 * 16, 2}, {-50 * 16, 3}, {-31 * 16, 3}, {-30 * 16, 4}, {0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CoverageBand(c.maxPower), c.band) << c.maxPower;
}

TEST_F(SiteViewTest, InspectModeFindsTheNearestPointAndDeletesIt) {
    SelectChannels({5});
    CSiteView& view = SiteViewWithPlan();
    NewDataFile(DataPath());
    const QSize client = view.ClientSize();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(client.width() / 2, client.height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return view.Session().Survey().Data()->GetPointCount() == 1; }));
    const qint64 nLength = FileSize(DataPath());
    m_prompts.m_messages.clear();

    // In the dialog the surveyor presses "Delete This Point" and confirms.
    m_prompts.m_answers.push_back(MsgResult::Yes);
    bool bDialogSeen = false;
    // A zero timer fires once the modal dialog's own loop is running. It clicks the dialog's
    // control1032 button, and bDialogSeen shows it was found.
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<CInfo*>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        bDialogSeen = true;
        pDialog->findChild<QPushButton*>(QStringLiteral("control1032"))->click();
    });
    Command(ID_INFO_MODE);
    EXPECT_TRUE(view.m_bInfoMode);
    // A tap 20 plan pixels away still finds the point.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(client.width() / 2 + 12, client.height() / 2 - 12));
    // The tap lands 12 screen pixels right and up of the point and must still open its dialog.
    EXPECT_TRUE(bDialogSeen);
    EXPECT_FALSE(view.m_bInfoMode);
    EXPECT_TRUE(Contains(m_prompts.m_messages, "Deleted."));
    EXPECT_EQ(view.Session().Survey().Data()->GetPointAt(0).deleted, 1);
    // Deleting sets the flag in place; the file keeps its length.
    EXPECT_EQ(FileSize(DataPath()), nLength);
    QFile file(QString::fromStdString(DataPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's byte 77 (33 header bytes plus 44) holds the first point's deleted flag.
    EXPECT_EQ(file.readAll().at(33 + 44), 1);
}

// Waits for command 3 so the handshake's own traffic does not count. While a sweep runs, OnTimer
// must send no command 8; once it has stopped, one must follow.
TEST_F(SiteViewTest, ThePollAsksTheBoardOnlyOutsideASweep) {
    Start();
    CSiteView& view = TapToSiteView();
    ASSERT_TRUE(WaitUntil([&] { return CommandsSent(3) >= 1; })); // the handshake is done
    auto setRunning = [](bool bRunning) {
        g_receiverState.WithLock([bRunning](ReceiverState& s) { s.sweepRunning = bRunning; });
    };
    setRunning(true);
    const int nBefore = CommandsSent(8);
    view.OnTimer();
    // Gives the board time to have sent a command 8, had OnTimer asked for one.
    QTest::qWait(200);
    EXPECT_EQ(CommandsSent(8), nBefore);
    setRunning(false);
    view.OnTimer();
    EXPECT_TRUE(WaitUntil([&] { return CommandsSent(8) > nBefore; }));
}

// Without a projection, taps in either mode change nothing. There is no prompt, no mode change, no
// sweep command, no recording position and no drawn circle.
TEST_F(SiteViewTest, TapsBeforeAProjectionDoNothing) {
    Start();
    CSiteView& view = TapToSiteView();
    NewDataFile(DataPath());
    SelectChannels({0});
    m_prompts.m_messages.clear();
    const std::uint8_t nChannels = g_receiverState.Readout().channelCount;
    for (bool bInfo : {false, true}) {
        view.m_bInfoMode = bInfo;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
        EXPECT_EQ(view.m_bInfoMode, bInfo);
    }
    EXPECT_TRUE(m_prompts.m_messages.empty());
    // No sweep was asked for: the sweep's shape is as it was and no command 13 went out.
    QTest::qWait(200);
    EXPECT_EQ(g_receiverState.Readout().channelCount, nChannels);
    EXPECT_EQ(CommandsSent(13), 0);
    // The recording position is still 0, so the tap did not set it.
    EXPECT_EQ(view.Session().Survey().Data()->m_nPointX, 0);
    const QImage shown = Grab(view);
    // Below the centre, where a recorded point would show, the view is still black.
    EXPECT_EQ(shown.pixel(view.ClientSize().width() / 2, view.ClientSize().height() / 2 + 40),
              qRgb(0, 0, 0));
}

TEST_F(SiteViewTest, EachTapSituationHasItsEffect) {
    // No channel is selected: a record tap moves the recording position and StartSweep
    // says so, without a sweep.
    SelectChannels({});
    CSiteView& view = SiteViewWithPlan();
    NewDataFile(DataPath());
    ASSERT_TRUE(view.Session().Survey().Data() && !view.Session().Survey().Data()->m_bOpenFailed);
    struct Case {
        bool bInfoMode, bDataFileOpen;
        std::vector<std::string> messages;
        bool bInfoModeAfter;
        bool bRecords;
    };
    // In info mode without a file, nothing happens and info mode stays. With a file and no point
    // in range, there is a message and info mode ends. A record tap with a file moves the
    // recording position even though no channel is selected. A record tap without a file only asks
    // for one.
    const Case cases[] = {
        {true, false, {}, true, false},
        {true, true, {"No survey point within range."}, false, false},
        {false, true, {"No Channels Selected. Go to Scan List Dialog."}, false, true},
        {false, false, {"Please open a log file."}, false, false},
    };
    const QSize client = view.ClientSize();
    int nCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(nCase++);
        CSurveySession& survey = view.Session().Survey();
        if (c.bDataFileOpen) {
            if (!survey.DataFileOpen())
                ASSERT_TRUE(survey.OpenDataFile(DataPath(), true));
            // Resets the position to -1, so the check below can tell whether the tap moved it.
            survey.SetRecordingPosition(-1, -1);
        } else {
            // Closes the file for the cases that run without one.
            survey.CloseDataFile();
        }
        m_prompts.m_messages.clear();
        view.m_bInfoMode = c.bInfoMode;
        const QPoint tap(client.width() / 2 + 40, client.height() / 2 + 40);
        const auto [px, py] = g_plan.ScreenToPlan(PlanRect{0, 0, client.width(), client.height()},
                                                  {tap.x(), tap.y()});
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, tap);
        EXPECT_EQ(m_prompts.m_messages, c.messages);
        EXPECT_EQ(view.m_bInfoMode, c.bInfoModeAfter);
        if (c.bDataFileOpen) {
            EXPECT_EQ(survey.Data()->m_nPointX, c.bRecords ? px : -1);
            EXPECT_EQ(survey.Data()->m_nPointY, c.bRecords ? py : -1);
        }
    }
}

// The whole 1400x1000 sample in view: its four corners are drawn, the readout says a zoom
// below 100 %, and the toolbar's Zoom In brings back the 100 % view.
TEST_F(SiteViewTest, FitWholePlanShowsEveryCornerOfTheSample) {
    // The sample must be 1400 by 1000, the size the corners below assume.
    CSiteView& view = SiteViewWithPlan();
    ASSERT_EQ(view.Session().Survey().Plan().size(), QSize(1400, 1000));
    Command(ID_FIT_WHOLE_PLAN);
    view.Render();
    const QSize client = view.ClientSize();
    const PlanRect rect{0, 0, client.width(), client.height()};
    for (const PlanPoint corner :
         {PlanPoint{0, 0}, PlanPoint{1400, 0}, PlanPoint{0, 1000}, PlanPoint{1400, 1000}}) {
        PlanPoint screen;
        // PlanToScreen returns true only when the plan point falls inside the given screen
        // rectangle.
        EXPECT_TRUE(g_plan.PlanToScreen(corner, rect, screen)) << corner.x << "," << corner.y;
    }
    const std::string zoom = "ZOOM = " + std::to_string(g_plan.ZoomPercent(rect)) + "%";
    EXPECT_LT(g_plan.ZoomPercent(rect), 100);
    EXPECT_TRUE(Contains(view.m_panelTexts, zoom)) << zoom;
    // One Zoom In from the fitted view must return to 100 %.
    Command(ID_ZOOM_IN);
    view.Render();
    EXPECT_TRUE(Contains(view.m_panelTexts, "ZOOM = 100%"));
    // Steps below 100 % reach the whole plan too.
    for (int step = 0; step < 4; ++step)
        Command(ID_ZOOM_OUT_FURTHER);
    // After four further zoom-out steps, both opposite corners must again lie on screen.
    PlanPoint screen;
    EXPECT_TRUE(g_plan.PlanToScreen({1400, 1000}, rect, screen));
    EXPECT_TRUE(g_plan.PlanToScreen({0, 0}, rect, screen));
}

} // namespace
} // namespace wabrin::test
