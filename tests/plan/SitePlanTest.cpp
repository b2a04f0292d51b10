#include "plan/SitePlan.h"

#include <gtest/gtest.h>

namespace wabrin {
namespace {

constexpr PlanRect kClient480x640{0, 0, 480, 640};

CSitePlan AfterReset(std::int32_t w, std::int32_t h, const PlanRect& client) {
    CSitePlan plan;
    plan.Reset(w, h, client);
    return plan;
}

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
    void (*act)(CSitePlan&);
    PlanRect view;
    std::int32_t centreX;
    std::int32_t centreY;
    std::int16_t zoom;
};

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
    CSitePlan plan = AfterReset(100, 50, kClient480x640);
    for (const Step& step : steps) {
        step.act(plan);
        EXPECT_EQ(plan.View(), step.view) << step.name;
        EXPECT_EQ(plan.CentreX(), step.centreX) << step.name;
        EXPECT_EQ(plan.CentreY(), step.centreY) << step.name;
        EXPECT_EQ(plan.Zoom(), step.zoom) << step.name;
    }
}

TEST(SitePlan, ZoomInFromResetAndBack) {
    CSitePlan plan = AfterReset(1000, 1000, kClient480x640);
    plan.ZoomIn();
    EXPECT_EQ(plan.View(), (PlanRect{120, 120, 360, 360}));
    EXPECT_EQ(plan.Zoom(), 2);
    plan.ZoomOut();
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 480, 480}));
    EXPECT_EQ(plan.Zoom(), 1);
}

TEST(SitePlan, AnOddViewBecomesEvenAtTheNextScroll) {
    CSitePlan plan = AfterReset(1000, 1000, PlanRect{0, 0, 481, 481});
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 481, 481}));
    plan.ScrollRight(0);
    EXPECT_EQ(plan.ViewRight() - plan.ViewLeft(), 480);
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 480, 481}));
}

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
    EXPECT_EQ(wide.Zoom(), CSitePlan::kMaxZoom);
}

TEST(SitePlan, ZoomOnTheEmptyGeometryChangesNothing) {
    CSitePlan plan;
    plan.ZoomIn();
    EXPECT_EQ(plan.Zoom(), 1);
    EXPECT_EQ(plan.View(), (PlanRect{0, 0, 0, 0}));
}

TEST(SitePlan, TapsMapToPlanPixelsAndCentreClamped) {
    CSitePlan plan = AfterReset(1000, 1000, kClient480x640);
    EXPECT_EQ(plan.ScreenToPlan(kClient480x640, {240, 320}), (PlanPoint{240, 240}));
    EXPECT_EQ(plan.ScreenToPlan(kClient480x640, {479, 639}), (PlanPoint{479, 479}));

    CSitePlan small = AfterReset(100, 50, kClient480x640);
    small.CentreOn(kClient480x640, {400, 320}); // plan (400, 240), beyond W and H
    EXPECT_EQ(small.CentreX(), 100);
    EXPECT_EQ(small.CentreY(), 50);
    EXPECT_EQ(small.View(), (PlanRect{-140, -190, 340, 290}));
    EXPECT_EQ(small.ScreenToPlan(kClient480x640, {240, 320}), (PlanPoint{100, 50}));
}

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
        PlanPoint screen{-7, -7};
        EXPECT_EQ(plan.PlanToScreen(c.plan, kClient480x640, screen), c.visible) << c.plan.x;
        if (c.visible) {
            EXPECT_EQ(screen, c.screen) << c.plan.x << "," << c.plan.y;
        }
    }
}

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
    inside.ClipToPicture(dest, source);
    EXPECT_EQ(dest, (PlanRect{0, 0, 400, 400}));
    EXPECT_EQ(source, (PlanRect{100, 100, 300, 300}));
}

} // namespace
} // namespace wabrin
