// The collector and the board beyond a well-behaved sweep: end messages the
// collector did not ask for, and a board that hangs up and is plugged in again.
#include "ui/CollectorFixture.h"

#include "link/Dispatch.h"
#include "link/TransmitBuffer.h"
#include "survey/SiteData.h"

#include <QStatusBar>
#include <filesystem>
#include <unistd.h>

namespace wabrin::test {
namespace {

class BoardLinkTest : public CollectorTest {
protected:
    void TearDown() override {
        CollectorTest::TearDown();
        m_pBoard.reset();
        std::filesystem::remove(m_device);
    }

    // The board on the device name (a link, so that the name stays when the board is
    // plugged in again).
    void PlugIn() {
        m_pBoard = std::make_unique<CSimBoardRunner>(3);
        const Result<std::string> path = m_pBoard->Start(false);
        ASSERT_TRUE(path) << path.error().Text();
        std::filesystem::remove(m_device);
        std::filesystem::create_symlink(path.value(), m_device);
    }

    // A board message as the communication thread hands it over: type, payload, check.
    static void FromBoard(std::uint8_t type, std::vector<std::uint8_t> payload) {
        std::uint8_t check = type;
        for (std::uint8_t b : payload)
            check ^= b;
        payload.push_back(check);
        DispatchPacket(g_receiverState, g_transmit, type, payload.data(),
                       static_cast<std::uint32_t>(payload.size()));
    }

    QString StatusText() { return Frame().statusBar()->currentMessage(); }

    const std::filesystem::path m_device = std::filesystem::temp_directory_path() /
                                           ("wabrin-collector-board-" + std::to_string(getpid()));
    std::unique_ptr<CSimBoardRunner> m_pBoard;
};

TEST_F(BoardLinkTest, EndMessagesWithoutASweepAskedForStoreNoPoint) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    NewDataFile(DataPath());
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());
    // Nothing asked for: two hundred ends, with and without a start before them.
    for (int i = 0; i < 100; ++i) {
        FromBoard(12, {0, 0, 0, 0});
        FromBoard(13, {});
        FromBoard(12, {0, 0, 0, 0});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Session().Survey().Data()->GetPointCount(), 0);

    // A tap's sweep is stored once, however many ends follow it.
    SelectChannels({0});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(120, 140));
    ASSERT_TRUE(WaitUntil([&] { return view.Session().Survey().Data()->GetPointCount() == 1; }));
    for (int i = 0; i < 50; ++i)
        FromBoard(12, {0, 0, 0, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Session().Survey().Data()->GetPointCount(), 1);
}

TEST_F(BoardLinkTest, ABoardThatHangsUpIsReportedAndReopenedByTheNextTap) {
    PlugIn();
    AppOptions options;
    options.strPort = m_device.string();
    Start(options);
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    NewDataFile(DataPath());
    SelectChannels({0});
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());
    m_prompts.m_messages.clear(); // the data file's question

    // Unplugged in the middle of a sweep of channel 11.
    g_receiverState.WithLock([](ReceiverState& s) {
        s.sweepRunning = true;
        s.currentFrequency = 49240;
        s.recordCount = 220;
    });
    m_pBoard->Stop();
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return StatusText() == QStringLiteral("Connection to board lost.");
    }));
    // The readout no longer shows a sweep that cannot go on.
    view.Render();
    for (const std::string& text : view.m_panelTexts)
        EXPECT_EQ(text.find("Frequency"), std::string::npos) << text;
    EXPECT_FALSE(g_receiverState.Readout().sweepRunning);

    // Still unplugged: the tap tries, says so, and records nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{"Cannot Open Connection To Board."});
    QTest::qWait(100);
    EXPECT_EQ(view.Session().Survey().Data()->GetPointCount(), 0);

    // Plugged in again: the next tap opens it, runs the handshake and records.
    PlugIn();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(WaitUntil([&] { return view.Session().Survey().Data()->GetPointCount() == 1; }));
    EXPECT_TRUE(HandshakeDone(g_receiverState.Readout()));
    EXPECT_GE(m_pBoard->ReceivedBytes().size(), 1u);
    EXPECT_EQ(StatusText(), QStringLiteral("Connection to board restored."));
}

} // namespace
} // namespace wabrin::test
