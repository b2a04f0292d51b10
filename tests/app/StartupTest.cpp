// Starting the collector: without a board, and on the simulated board up to the
// first tap on the start-up view.
#include "ui/CollectorFixture.h"

#include "app/BoardLink.h"

#include <QStackedWidget>
#include <QToolBar>

namespace wabrin::test {
namespace {

class StartupTest : public CollectorTest {};

TEST_F(StartupTest, WithoutABoardTheConnectionMessageShowsOnceAndTheWindowStillOpens) {
    AppOptions options;
    options.strPort = m_dir.filePath("no-such-port").toStdString();
    Start(options);

    EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{"Cannot Open Connection To Board."});
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(Frame().windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(Frame().StartupView()->isVisible());
    EXPECT_EQ(Frame().SiteView(), nullptr);
    EXPECT_EQ(BannerText(g_receiverState.Readout()), "(Firmware 0.00) (SN XXXXXX)");
}

TEST_F(StartupTest, TheBoardAnswersBeforeTheStartupViewIsShownAndTheFirstTapOpensTheSiteView) {
    Start();
    ASSERT_TRUE(m_prompts.m_messages.empty());
    // The handshake has been answered while the frame was being made.
    EXPECT_NE(BannerText(g_receiverState.Readout()), "(Firmware 0.00) (SN XXXXXX)");

    // The toolbar: eight buttons, two separators; the site commands wait for the site view.
    const QList<QAction*> actions = Frame().ToolBar()->actions();
    ASSERT_EQ(actions.size(), 10);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_TRUE(actions[7]->isSeparator());
    EXPECT_EQ(actions[0]->statusTip(), QStringLiteral("Open a projection file"));
    EXPECT_EQ(actions[9]->toolTip(), QStringLiteral("About"));
    EXPECT_FALSE(Frame().Command(ID_OPEN_PROJECTION)->isEnabled());
    EXPECT_TRUE(Frame().Command(ID_APP_ABOUT)->isEnabled());

    CSiteView& view = TapToSiteView();
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(Frame().StartupView()->isVisible());
    for (int nId : {ID_OPEN_PROJECTION, ID_OPEN_DATA_FILE, ID_SCAN_LIST, ID_ZOOM_IN, ID_ZOOM_OUT,
                    ID_SNAPSHOT, ID_INFO_MODE})
        EXPECT_TRUE(Frame().Command(nId)->isEnabled()) << nId;
    // The site view now hears from the link.
    EXPECT_TRUE(
        g_receiverState.WithLock([](const ReceiverState& s) { return s.hNotifyWnd != nullptr; }));

    // A second tap, now on the site view, does not switch back.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 60));
    EXPECT_EQ(Frame().SiteView(), &view);
    EXPECT_FALSE(Frame().StartupView()->isVisible());
}

TEST(Options, ArgumentsAreUnderstoodOrRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string strPort;
        bool bSimulate;
        bool bError;
    };
    const Case cases[] = {
        {{}, "", false, false},
        {{"--port", "/dev/ttyUSB1"}, "/dev/ttyUSB1", false, false},
        {{"--port=/dev/ttyS3"}, "/dev/ttyS3", false, false},
        {{"--simulate"}, "", true, false},
        {{"--port"}, "", false, true},
        {{"--simulate", "--port", "/dev/ttyS0"}, "/dev/ttyS0", true, true},
        {{"--frobnicate"}, "", false, true},
        {{"--simulate", "--site", "site.json"}, "", true, false},
        {{"--site", "site.json"}, "", false, true}, // a site is measured by the simulated board
        {{"--simulate", "--site"}, "", true, true},
    };
    for (const Case& c : cases) {
        const AppOptions options = ParseOptions(c.args);
        EXPECT_EQ(!options.strError.empty(), c.bError) << ::testing::PrintToString(c.args);
        if (!c.bError) {
            EXPECT_EQ(options.strPort, c.strPort);
            EXPECT_EQ(options.bSimulate, c.bSimulate);
        }
    }
    EXPECT_EQ(ParseOptions({"--site", "s.json", "--simulate"}).strSite, "s.json");
    EXPECT_TRUE(ParseOptions({"--help"}).bHelp);
    EXPECT_TRUE(ParseOptions({"--version"}).bVersion);
}

} // namespace
} // namespace wabrin::test
