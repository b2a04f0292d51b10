// The wheel, the touchpad and the touch screen on the site view: they run the zoom
// commands and the scroll bars' line steps, and nothing else. Each case is checked
// against the same commands applied to a copy of the plan geometry.
#include "ui/CollectorFixture.h"

#include "plan/SitePlan.h"

#include <QApplication>
#include <QMainWindow>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>
#include <functional>

namespace wabrin::test {
namespace {

// Fixture shared by the wheel, pinch, touch and icon tests. Its helpers send synthetic events
// straight to the viewport, so each case drives the view exactly as Qt's input dispatch would.
class SiteViewInput : public CollectorTest {
protected:
    // Returns the site view with the sample projection loaded and its centre moved to the middle
    // of the plan. Every case then copies g_plan from this same starting place.
    CSiteView& SiteViewWithPlan() {
        Start();
        CSiteView& view = TapToSiteView();
        OpenProjection(SampleProjection());
        // Somewhere inside the plan, so that a step in any direction moves it.
        view.OnHScroll(5, view.Session().Survey().Plan().width() / 2);
        view.OnVScroll(5, view.Session().Survey().Plan().height() / 2);
        return view;
    }

    // Sends one wheel notch (or part of one) at the viewport's centre. The pixel delta is left
    // empty, so only the angle delta counts. sendEvent is synchronous, so the view has handled the
    // event when this returns.
    static void Wheel(CSiteView& view, QPoint delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Sends one native zoom gesture. The test below treats successive values as factors that
    // multiply: 1.1 times 1.1 makes 1.21.
    static void Pinch(CSiteView& view, double value) {
        const QPointF at(100, 100);
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(),
                                  1, at, at, view.viewport()->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Exact equality of zoom, centre and view rectangle. It holds only if the view ran the same
    // sequence of plan commands as the copy did.
    static bool SamePlace(const CSitePlan& a, const CSitePlan& b) {
        return a.Zoom() == b.Zoom() && a.CentreX() == b.CentreX() && a.CentreY() == b.CentreY() &&
               a.ViewLeft() == b.ViewLeft() && a.ViewTop() == b.ViewTop() &&
               a.ViewRight() == b.ViewRight() && a.ViewBottom() == b.ViewBottom();
    }
};

using PlanSteps = std::function<void(CSitePlan&, int nLines)>;

// deltas are sent in order, all with the same modifiers. expected receives
// QApplication::wheelScrollLines() as nLines, so the cases need not hard-code the platform's lines
// per notch.
struct WheelCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    std::vector<QPoint> deltas;
    PlanSteps expected; // the commands the events stand for
};
// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const WheelCase& c, std::ostream* os) {
    *os << c.name;
}

class SiteViewWheel : public SiteViewInput, public ::testing::WithParamInterface<WheelCase> {};

// The copy of g_plan gets the expected commands first. The real view then gets the events, and
// both must end in the same place.
TEST_P(SiteViewWheel, RunsTheZoomCommandsOrTheLineSteps) {
    CSiteView& view = SiteViewWithPlan();
    CSitePlan expected = g_plan;
    GetParam().expected(expected, QApplication::wheelScrollLines());

    for (QPoint delta : GetParam().deltas)
        Wheel(view, delta, GetParam().modifiers);

    EXPECT_TRUE(SamePlace(g_plan, expected))
        << "zoom " << g_plan.Zoom() << " (" << expected.Zoom() << "), centre " << g_plan.CentreX()
        << "," << g_plan.CentreY() << " (" << expected.CentreX() << "," << expected.CentreY()
        << ")";
    // The scroll bars hold the centre in plan pixels, so after any zoom or step they must equal
    // it.
    EXPECT_EQ(view.horizontalScrollBar()->value(), g_plan.CentreX());
    EXPECT_EQ(view.verticalScrollBar()->value(), g_plan.CentreY());
}

void Repeat(int n, const std::function<void()>& step) {
    for (int i = 0; i < n; ++i)
        step();
}

// 120 angle units make one notch. Positive y is the wheel turned away: it zooms in with Ctrl, and
// scrolls up without. Partial deltas add up: 60 + 30 + 30 reaches 120 and gives one zoom, while
// 100 alone stays below a notch.
INSTANTIATE_TEST_SUITE_P(
    Cases, SiteViewWheel,
    ::testing::Values(WheelCase{"CtrlWheelAwayZoomsIn",
                                Qt::ControlModifier,
                                {{0, 120}},
                                [](CSitePlan& p, int) { p.ZoomIn(); }},
                      WheelCase{"CtrlWheelTowardZoomsOutOncePerNotch",
                                Qt::ControlModifier,
                                {{0, -240}},
                                [](CSitePlan& p, int) { p.ZoomOut(), p.ZoomOut(); }},
                      WheelCase{"CtrlHalfNotchesAddUp",
                                Qt::ControlModifier,
                                {{0, 60}, {0, 30}, {0, 30}},
                                [](CSitePlan& p, int) { p.ZoomIn(); }},
                      WheelCase{"CtrlLessThanANotchDoesNothing",
                                Qt::ControlModifier,
                                {{0, 100}},
                                [](CSitePlan&, int) {}},
                      WheelCase{"WheelTowardScrollsDown",
                                Qt::NoModifier,
                                {{0, -120}},
                                [](CSitePlan& p, int n) {
                                    // One notch toward the surveyor is nLines separate line steps
                                    // down, each of kLineStep.
                                    Repeat(n, [&] { p.ScrollDown(CSiteView::kLineStep); });
                                }},
                      WheelCase{"WheelAwayScrollsUp",
                                Qt::NoModifier,
                                {{0, 120}},
                                [](CSitePlan& p, int n) {
                                    Repeat(n, [&] { p.ScrollUp(CSiteView::kLineStep); });
                                }},
                      WheelCase{"SidewaysScrollsRight",
                                Qt::NoModifier,
                                {{-120, 0}},
                                [](CSitePlan& p, int n) {
                                    // A negative x delta moves the plan right, the mirror of the
                                    // vertical cases.
                                    Repeat(n, [&] { p.ScrollRight(CSiteView::kLineStep); });
                                }},
                      WheelCase{"TouchpadDeltasAddUpToLines",
                                Qt::NoModifier,
                                {{0, -30}, {0, -30}, {0, -30}, {0, -30}, {10, 0}, {-10, 0}},
                                [](CSitePlan& p, int n) {
                                    // The four -30 deltas add up to one notch down. The sideways
                                    // 10 and -10 cancel to zero, so the copy gets no horizontal
                                    // step.
                                    Repeat(n, [&] { p.ScrollDown(CSiteView::kLineStep); });
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteViewInput, APinchZoomsOnceItHasWidenedOrNarrowedByAQuarter) {
    CSiteView& view = SiteViewWithPlan();
    CSitePlan expected = g_plan;

    Pinch(view, 0.1);
    Pinch(view, 0.1); // 1.21 so far: not yet a step
    EXPECT_TRUE(SamePlace(g_plan, expected));
    Pinch(view, 0.1);
    expected.ZoomIn();
    EXPECT_TRUE(SamePlace(g_plan, expected)) << g_plan.Zoom();
    Pinch(view, -0.5);
    expected.ZoomOut();
    EXPECT_TRUE(SamePlace(g_plan, expected)) << g_plan.Zoom();
}

// Creates one touch device in SetUp for every touch sequence in the tests below.
class SiteViewTouch : public SiteViewInput {
protected:
    void SetUp() override {
        SiteViewInput::SetUp();
        m_pDevice = QTest::createTouchDevice();
    }
    QPointingDevice* m_pDevice = nullptr;
};

// A two-finger drag moves the plan opposite to the fingers: 35 pixels to the right is expected to
// give exactly three ScrollLeft line steps.
TEST_F(SiteViewTouch, TwoFingersDragThePlanByLineStepsAndPinchZooms) {
    CSiteView& view = SiteViewWithPlan();
    QWidget* pPort = view.viewport();
    CSitePlan expected = g_plan;

    QTest::touchEvent(pPort, m_pDevice).press(0, {100, 100}).press(1, {200, 100});
    // Repeats the press positions as a move, so the following 35-pixel move is what the drag is
    // measured by.
    QTest::touchEvent(pPort, m_pDevice).move(0, {100, 100}).move(1, {200, 100});
    // The fingers move 35 pixels to the right: three line steps to the left.
    QTest::touchEvent(pPort, m_pDevice).move(0, {135, 100}).move(1, {235, 100});
    Repeat(3, [&] { expected.ScrollLeft(CSiteView::kLineStep); });
    EXPECT_TRUE(SamePlace(g_plan, expected)) << g_plan.CentreX() << " " << expected.CentreX();

    // Spread from 100 to 130 pixels apart about the same centre: one zoom in.
    QTest::touchEvent(pPort, m_pDevice).move(0, {120, 100}).move(1, {250, 100});
    // The fingers were 100 pixels apart (135 to 235) and are now 130 (120 to 250), a factor of
    // 1.3, past 1.25. The midpoint stays at 185, so no drag step is added.
    expected.ZoomIn();
    EXPECT_TRUE(SamePlace(g_plan, expected)) << g_plan.Zoom();
    QTest::touchEvent(pPort, m_pDevice).release(0, {120, 100}).release(1, {250, 100});
    // m_prompts collects every message box text. An empty list shows the release was not handled
    // as a tap.
    EXPECT_TRUE(m_prompts.m_messages.empty()) << "a two-finger gesture is not a tap";
}

// A single finger that moves 60 pixels is a drag and raises no prompt. One that lifts 2 and 1
// pixels from where it pressed is still a tap.
TEST_F(SiteViewTouch, OneFingerIsATapUnlessItMoves) {
    CSiteView& view = SiteViewWithPlan();
    QWidget* pPort = view.viewport();

    QTest::touchEvent(pPort, m_pDevice).press(0, {100, 100});
    QTest::touchEvent(pPort, m_pDevice).move(0, {160, 100});
    QTest::touchEvent(pPort, m_pDevice).release(0, {160, 100});
    EXPECT_TRUE(m_prompts.m_messages.empty());

    // No data file yet: the tap gets the site view's answer to a tap.
    QTest::touchEvent(pPort, m_pDevice).press(0, {100, 100});
    QTest::touchEvent(pPort, m_pDevice).release(0, {102, 101});
    EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{"Please open a log file."});
}

// The icon size must survive a restart: the first collector is destroyed and a second one started,
// which reads the setting back.
TEST_F(SiteViewInput, LargeIconsAreAViewSettingKeptInTheProfile) {
    Start();
    QAction* pLarge = Frame().Command(ID_VIEW_LARGE_ICONS);
    ASSERT_NE(pLarge, nullptr);
    EXPECT_EQ(Frame().ToolBar()->iconSize(), QSize(16, 16));
    pLarge->trigger();
    EXPECT_EQ(Frame().ToolBar()->iconSize(), QSize(32, 32));
    // Drawn at that size, not scaled up from 16 pixels.
    const QIcon icon = Frame().Command(ID_ZOOM_IN)->icon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(24, 24)));

    // Ends the first collector. g_receiverState is reset so the second Start meets a fresh
    // simulated board.
    m_pApp.reset();
    g_receiverState.Reset();
    Start();
    EXPECT_EQ(Frame().ToolBar()->iconSize(), QSize(32, 32));
    EXPECT_TRUE(Frame().Command(ID_VIEW_LARGE_ICONS)->isChecked());
}

} // namespace
} // namespace wabrin::test
