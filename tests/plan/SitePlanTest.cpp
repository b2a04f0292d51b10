/*
 * Checks CSitePlan, the view of a W x H plan shown in a client rectangle. Reset picks a square
 * view the size of the smaller client side, scrolls move a centre clamped to 0..W and 0..H, and
 * each zoom step halves or doubles the view about that centre. Each test drives a plan through a
 * sequence of calls and compares the view, centre and factor with values worked out by hand.
 * PlanToScreen, ScreenToPlan and ClipToPicture are checked against the same view. The
 * parameterised WholePlan suite then checks fitting the whole plan, steps below 100 % and kept
 * proportions over five plan and client shapes.
 */
#include "plan/SitePlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>
#include <utility>

namespace wabrin {
namespace {

// A client taller than it is wide, so the square view takes its 480-pixel width and screen y is
// stretched by 640 / 480.
constexpr PlanRect kClient480x640{0, 0, 480, 640};

// Returns the plan by value after one Reset, so a test starts from the state Reset sets up rather
// than the default one.
CSitePlan AfterReset(std::int32_t w, std::int32_t h, const PlanRect& client) {
    CSitePlan plan;
    plan.Reset(w, h, client);
    return plan;
}

// A default plan has no geometry: factor one, an all-zero view and centre, and no point maps to
// the screen, not even the origin.
TEST(SitePlan, StartsWithFactorOneAndEverythingElseZero) {
    const CSitePlan plan;
    EXPECT_TRUE(plan.ShowPath());
    EXPECT_EQ(plan.Zoom(), 1);
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 0, 0}));
    EXPECT_EQ(plan.CentreX(), 0);
    EXPECT_EQ(plan.MaxCentreX(), 0);
    PlanPoint screen;
    EXPECT_FALSE(plan.PlanToScreen({0, 0}, kClient480x640, screen));
}

// The ZoomIn before the second Reset shows that Reset also returns the factor to one. The view is
// 480 square, the centre is half of it (240, 240), and the centre's bounds come from W = 100 and H
// = 50, not from the view.
TEST(SitePlan, ResetTakesTheSmallerClientSideAsTheSquareView) {
    CSitePlan plan = AfterReset(100, 50, kClient480x640);
    plan.ZoomIn();
    plan.Reset(100, 50, kClient480x640);
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 480, 480}));
    EXPECT_EQ(plan.CentreX(), 240);
    EXPECT_EQ(plan.CentreY(), 240);
    EXPECT_EQ(plan.MinCentreX(), 0);
    EXPECT_EQ(plan.MaxCentreX(), 100);
    EXPECT_EQ(plan.MinCentreY(), 0);
    EXPECT_EQ(plan.MaxCentreY(), 50);
    EXPECT_EQ(plan.Zoom(), 1);
}

// Each step acts on the state the step before left; the view is (left, top, right, bottom).
struct Step {
    const char* name;
    // A plain function pointer; the captureless lambdas in the table convert to it.
    void (*act)(CSitePlan&);
    PlanRect view;
    std::int32_t centreX;
    std::int32_t centreY;
    std::int16_t zoom;
};

// Worked numbers on the 100 x 50 plan in a 480 x 480 view: scrolling right by 10 from 240 clamps
// the centre to W = 100, so the 480-wide view spans 100 - 240 .. 100 + 240 = -140..340. Zooming in
// halves it to 240 about that centre, giving -20..220. Scrolling up by 30 from y 50 gives 20, so
// the view spans -220..260.
TEST(SitePlan, ScrollsAndZoomsMoveTheViewAsDefined) {
    const Step steps[] = {
        {"first scroll right clamps the centre to W",
         [](CSitePlan& p) { p.ScrollRight(10); },
         {-140, 0, 340, 480},
         100,
         240,
         1},
        {"scroll down clamps to H",
         [](CSitePlan& p) { p.ScrollDown(10); },
         {-140, -190, 340, 290},
         100,
         50,
         1},
        {"zoom in halves towards the centre",
         [](CSitePlan& p) { p.ZoomIn(); },
         {-20, -70, 220, 170},
         100,
         50,
         2},
        {"zoom out doubles away from it",
         [](CSitePlan& p) { p.ZoomOut(); },
         {-140, -190, 340, 290},
         100,
         50,
         1},
        {"zoom out at factor one does nothing",
         [](CSitePlan& p) { p.ZoomOut(); },
         {-140, -190, 340, 290},
         100,
         50,
         1},
        {"scroll left stops at zero",
         [](CSitePlan& p) { p.ScrollLeft(1000); },
         {-240, -190, 240, 290},
         0,
         50,
         1},
        {"scroll up by a page",
         [](CSitePlan& p) { p.ScrollUp(30); },
         {-240, -220, 240, 260},
         0,
         20,
         1},
        {"thumb beyond W clamps to W",
         [](CSitePlan& p) { p.SetCentreX(500); },
         {-140, -220, 340, 260},
         100,
         20,
         1},
        {"negative thumb clamps to zero",
         [](CSitePlan& p) { p.SetCentreY(-5); },
         {-140, -240, 340, 240},
         100,
         0,
         1},
    };
    // One plan carries through every step, so a wrong step shifts the results of all later ones;
    // the name streamed into each check tells which step failed first.
    CSitePlan plan = AfterReset(100, 50, kClient480x640);
    for (const Step& step : steps) {
        step.act(plan);
        EXPECT_EQ(plan.View(), step.view) << step.name;
        EXPECT_EQ(plan.CentreX(), step.centreX) << step.name;
        EXPECT_EQ(plan.CentreY(), step.centreY) << step.name;
        EXPECT_EQ(plan.Zoom(), step.zoom) << step.name;
    }
}

// W and H are far above the view, so the centre 240 is never clamped: zooming in gives 240 - 120
// .. 240 + 120, and zooming out restores 0..480 exactly.
TEST(SitePlan, ZoomInFromResetAndBack) {
    CSitePlan plan = AfterReset(1000, 1000, kClient480x640);
    plan.ZoomIn();
    EXPECT_EQ(plan.View(), (PlanRect{120, 120, 360, 360}));
    EXPECT_EQ(plan.Zoom(), 2);
    plan.ZoomOut();
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 480, 480}));
    EXPECT_EQ(plan.Zoom(), 1);
}

// A 481 client gives a 481 view at Reset. The first horizontal scroll, even by zero, rebuilds the
// width as twice 240, so only x becomes 0..480 while y keeps its 481.
TEST(SitePlan, AnOddViewBecomesEvenAtTheNextScroll) {
    CSitePlan plan = AfterReset(1000, 1000, PlanRect{0, 0, 481, 481});
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 481, 481}));
    plan.ScrollRight(0);
    EXPECT_EQ(plan.ViewRight() - plan.ViewLeft(), 480);
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 480, 481}));
}

// The square view is 3000, the smaller client side, and each ZoomIn halves it, so forty calls
// would go far below kMinViewSize unless the factor stops. Scrolling and mapping the centre must
// still work on the smallest view.
TEST(SitePlan, ZoomInStopsBeforeTheViewLosesItsLastTwoPixels) {
    CSitePlan plan = AfterReset(100000, 100000, PlanRect{0, 0, 4000, 3000});
    for (int i = 0; i < 40; ++i)
        plan.ZoomIn();
    EXPECT_GE(plan.ViewRight() - plan.ViewLeft(), CSitePlan::kMinViewSize);
    EXPECT_GE(plan.ViewBottom() - plan.ViewTop(), CSitePlan::kMinViewSize);
    EXPECT_EQ(plan.Zoom(), 1024); // 3000 / 1024 leaves 2 pixels; one more would leave 1
    plan.ScrollRight(7);
    plan.ScrollDown(7);
    EXPECT_GE(plan.ViewRight() - plan.ViewLeft(), CSitePlan::kMinViewSize);
    PlanPoint screen;
    EXPECT_TRUE(plan.PlanToScreen({plan.CentreX(), plan.CentreY()}, {0, 0, 4000, 3000}, screen));

    // A large view reaches the 16-bit factor's limit first.
    CSitePlan wide = AfterReset(1 << 30, 1 << 30, PlanRect{0, 0, 1 << 30, 1 << 30});
    for (int i = 0; i < 40; ++i)
        wide.ZoomIn();
    // The 2^30-pixel view is still far wider than the minimum when the factor can grow no more, so
    // here the factor's own maximum stops the zoom.
    EXPECT_EQ(wide.Zoom(), CSitePlan::kMaxZoom);
}

// Without a Reset there is no view to halve, so ZoomIn keeps factor one and the zero view.
TEST(SitePlan, ZoomOnTheEmptyGeometryChangesNothing) {
    CSitePlan plan;
    plan.ZoomIn();
    EXPECT_EQ(plan.Zoom(), 1);
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 0, 0}));
}

TEST(SitePlan, TapsMapToPlanPixelsAndCentreClamped) {
    CSitePlan plan = AfterReset(1000, 1000, kClient480x640);
    // Screen y is scaled by 480 / 640 into plan y: the tap (240, 320) lands on plan (240, 240),
    // and the last pixel (479, 639) lands on (479, 479).
    EXPECT_EQ(plan.ScreenToPlan(kClient480x640, {240, 320}), (PlanPoint{240, 240}));
    EXPECT_EQ(plan.ScreenToPlan(kClient480x640, {479, 639}), (PlanPoint{479, 479}));

    // CentreOn converts the tap to plan pixels first and then clamps the centre to W and H. The
    // view becomes the one the scrolls gave for the same clamped centre, and the client's middle
    // maps back to (100, 50).
    CSitePlan small = AfterReset(100, 50, kClient480x640);
    small.CentreOn(kClient480x640, {400, 320}); // plan (400, 240), beyond W and H
    EXPECT_EQ(small.CentreX(), 100);
    EXPECT_EQ(small.CentreY(), 50);
    EXPECT_EQ(small.View(), (PlanRect{-140, -190, 340, 290}));
    EXPECT_EQ(small.ScreenToPlan(kClient480x640, {240, 320}), (PlanPoint{100, 50}));
}

// Plan x keeps scale 1 and plan y is stretched by 640 / 480, so (240, 480) goes to (240, 640) and
// (3, 3) goes to (3, 4). Points on the view's right and bottom edges are visible; points one past
// them, or left of zero, are not.
TEST(SitePlan, PlanToScreenIncludesTheEdgesAndStretchesAlongTheLongerSide) {
    const CSitePlan plan = AfterReset(1000, 1000, kClient480x640);
    struct Case {
        PlanPoint plan;
        bool visible;
        PlanPoint screen;
    } cases[] = {
        {{480, 240}, true, {480, 320}}, {{481, 240}, false, {}},        {{0, 0}, true, {0, 0}},
        {{-1, 0}, false, {}},           {{240, 480}, true, {240, 640}}, {{3, 3}, true, {3, 4}},
    };
    for (const Case& c : cases) {
        // Seeded with a value no case expects, so a visible point whose output is never written
        // still fails.
        PlanPoint screen{-7, -7};
        EXPECT_EQ(plan.PlanToScreen(c.plan, kClient480x640, screen), c.visible) << c.plan.x;
        if (c.visible) {
            EXPECT_EQ(screen, c.screen) << c.plan.x << "," << c.plan.y;
        }
    }
}

// The 100 x 100 picture lies at plan 0..100, while the view is -200..200 across and -100..300 down
// at one screen pixel per plan pixel. So the picture's left edge lands 200 pixels in, its top 100
// pixels down, and only its 100 x 100 part is drawn.
TEST(SitePlan, ClipToPictureKeepsTheScaleOfPlanToScreen) {
    CSitePlan plan = AfterReset(100, 100, PlanRect{0, 0, 400, 400});
    plan.ScrollLeft(1000); // centre x 0: view x -200..200
    plan.SetCentreY(100);  // view y -100..300
    ASSERT_EQ(plan.View(), (PlanRect{-200, -100, 200, 300}));
    PlanRect dest{0, 0, 400, 400};
    PlanRect source;
    plan.ClipToPicture(dest, source);
    EXPECT_EQ(dest, (PlanRect{200, 100, 300, 200}));
    EXPECT_EQ(source, (PlanRect{0, 0, 100, 100}));

    // A view inside the picture draws its own part over the whole client.
    CSitePlan inside = AfterReset(1000, 1000, PlanRect{0, 0, 400, 400});
    inside.ZoomIn(); // view 100..300
    dest = {0, 0, 400, 400};
    // Here the source is the whole 200-pixel view, drawn over all 400 client pixels: a scale of 2.
    inside.ClipToPicture(dest, source);
    EXPECT_EQ(dest, (PlanRect{0, 0, 400, 400}));
    EXPECT_EQ(source, (PlanRect{100, 100, 300, 300}));
}


// Views beyond the toolbar's zoom: the whole plan, steps below 100 % and an undistorted
// plan. Properties over plans and clients of several shapes.
struct WholePlanCase {
    const char* name;
    std::int32_t w, h;
    PlanRect client;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const WholePlanCase& c, std::ostream* os) {
    *os << c.name;
}

class WholePlan : public ::testing::TestWithParam<WholePlanCase> {};

// How many screen pixels one plan pixel takes across and down.
std::pair<double, double> ScreenPixelsPerPlanPixel(const CSitePlan& plan, const PlanRect& client) {
    // Client size over view size on each axis; equal values mean a plan pixel is drawn square.
    return {double(client.Width()) / plan.View().Width(),
            double(client.Height()) / plan.View().Height()};
}

// Corners are taken at W and H, not W - 1 and H - 1, which relies on PlanToScreen counting the
// view's edges as visible.
bool ShowsEveryCorner(const CSitePlan& plan, const WholePlanCase& c) {
    PlanPoint screen;
    for (const PlanPoint corner : {PlanPoint{0, 0}, PlanPoint{c.w, 0}, PlanPoint{0, c.h},
                                   PlanPoint{c.w, c.h}})
        if (!plan.PlanToScreen(corner, c.client, screen))
            return false;
    return true;
}

// In both proportion modes a zoomed-in plan is fitted. All four corners must then map on screen,
// and the plan must reach the client's edge on at least one side, within one plan pixel plus one
// screen pixel of rounding.
TEST_P(WholePlan, FitWholeShowsEveryCornerAndStepsBackTo100) {
    const WholePlanCase& c = GetParam();
    for (const bool bKeep : {false, true}) {
        CSitePlan plan;
        plan.SetKeepProportions(bKeep, c.client);
        plan.Reset(c.w, c.h, c.client);
        plan.ZoomIn();
        plan.FitWhole(c.client);
        EXPECT_TRUE(ShowsEveryCorner(plan, c)) << c.name << " keep " << bKeep;
        const auto [across, down] = ScreenPixelsPerPlanPixel(plan, c.client);
        if (bKeep) {
            EXPECT_NEAR(across, down, 0.01 * across) << c.name;
        }
        // The plan fills the client along one side at least: fitted, not merely shrunk.
        EXPECT_TRUE(std::abs(c.w * across - c.client.Width()) <= across + 1 ||
                    std::abs(c.h * down - c.client.Height()) <= down + 1)
            << c.name << " keep " << bKeep;
        // The toolbar's Zoom In goes back to 100 % about the same centre.
        const PlanPoint centre{plan.CentreX(), plan.CentreY()};
        // From the fitted view, a single ZoomIn goes straight to 100 %, keeping the centre, rather
        // than to the next step above the fit.
        plan.ZoomIn();
        EXPECT_EQ(plan.ZoomPercent(c.client), 100);
        EXPECT_EQ((PlanPoint{plan.CentreX(), plan.CentreY()}), centre);
    }
}

// From 200 %, the first ZoomOutBelowFull gives 100 % on the factors. Each further step must halve
// the percentage, within one, until all corners show; the 20-step cap ends the loop if they never
// do.
TEST_P(WholePlan, StepsBelow100HalveTheZoomUntilTheWholePlanShows) {
    const WholePlanCase& c = GetParam();
    CSitePlan plan;
    plan.Reset(c.w, c.h, c.client);
    plan.ZoomIn();
    plan.ZoomOutBelowFull(); // from 200 %: the toolbar's step
    EXPECT_EQ(plan.ZoomPercent(c.client), 100);
    EXPECT_FALSE(plan.OffTheFactors());
    int nPercent = 100, nSteps = 0;
    while (!ShowsEveryCorner(plan, c) && nSteps < 20) {
        plan.ZoomOutBelowFull();
        ++nSteps;
        EXPECT_NEAR(plan.ZoomPercent(c.client), nPercent / 2, 1) << c.name;
        nPercent = plan.ZoomPercent(c.client);
    }
    EXPECT_TRUE(ShowsEveryCorner(plan, c)) << c.name;
    // Once the whole plan shows, neither zoom-out call may change this view.
    const PlanRect whole = plan.View();
    plan.ZoomOutBelowFull(); // no further than the whole plan
    EXPECT_EQ(plan.View(), whole);
    plan.ZoomOut(); // the toolbar's Zoom Out keeps its rule below 100 %
    EXPECT_EQ(plan.View(), whole);
}

// At Reset with kept proportions a plan pixel must be one screen pixel both ways. After a zoom, a
// scroll and a narrower client, the two scales may differ by at most two percent.
TEST_P(WholePlan, KeepProportionsDrawsAPlanPixelAsWideAsItIsHigh) {
    const WholePlanCase& c = GetParam();
    CSitePlan plan;
    plan.SetKeepProportions(true, c.client);
    plan.Reset(c.w, c.h, c.client);
    auto [across, down] = ScreenPixelsPerPlanPixel(plan, c.client);
    EXPECT_NEAR(across, 1.0, 0.01) << c.name; // 100 %: a plan pixel is a screen pixel
    EXPECT_NEAR(down, 1.0, 0.01) << c.name;
    plan.ZoomIn();
    plan.ScrollRight(37);
    std::tie(across, down) = ScreenPixelsPerPlanPixel(plan, c.client);
    EXPECT_NEAR(across, down, 0.02 * across) << c.name;
    // The window changes shape (a dock opens): the plan stays undistorted.
    const PlanRect narrower{0, 0, c.client.Width() * 2 / 3, c.client.Height()};
    plan.FitClient(narrower);
    std::tie(across, down) = ScreenPixelsPerPlanPixel(plan, narrower);
    EXPECT_NEAR(across, down, 0.02 * across) << c.name;
    // Off again: the square view of the toolbar's zoom.
    plan.SetKeepProportions(false, narrower);
    EXPECT_EQ(plan.View().Width(), plan.View().Height());
}

// The shapes include a plan smaller than its window and a 60000 x 40 strip, where fitting the
// whole plan takes many halvings. The name lambda makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WholePlan,
    ::testing::Values(WholePlanCase{"WidePlanWideWindow", 1400, 1000, {0, 0, 1016, 690}},
                      WholePlanCase{"WidePlanTallWindow", 1400, 1000, {0, 0, 480, 640}},
                      WholePlanCase{"TallPlanWideWindow", 300, 2000, {0, 0, 800, 600}},
                      WholePlanCase{"PlanSmallerThanTheWindow", 200, 120, {0, 0, 800, 600}},
                      WholePlanCase{"LongStrip", 60000, 40, {0, 0, 800, 600}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wabrin
