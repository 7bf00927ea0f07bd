// SPDX-License-Identifier: MIT
// Where the stage shows a page: the moves it plans from each scene, the scene they leave, and
// which page is then in sight.
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/page_stage.h"

namespace quorin {
namespace {

using K = StageStepKind;

std::string Describe(const std::vector<StageStep>& steps) {
    static const char* const kNames[] = {"leave full screen", "close mini player",
                                         "open mini player", "enter full screen", "show tab"};
    std::string text;
    for (const StageStep& step : steps)
        text += std::string(kNames[static_cast<int>(step.kind)]) + " " +
                std::to_string(step.target) + "; ";
    return text.empty() ? "nothing" : text;
}

constexpr int kLive = 0;  // the live view, the mini player's
constexpr int kGuide = 1;
constexpr int kNone = -1;

struct Case {
    const char* what;
    StageScene scene;
    int view;                     // the view moved, or with `tab` the view on the tab shown
    std::optional<PagePlace> to;  // none: show tab `tab`
    int tab;
    std::vector<StageStep> steps;
    StageScene after;
    int inSight;  // with `view` the view on the current tab
};

const std::vector<Case>& Cases() {
    // clang-format off
    static const std::vector<Case> cases = {
        {"a view full screen from its tab", {}, kGuide, PagePlace::FullScreen, 0,
         {{K::EnterFullScreen, kGuide}}, {kGuide, kNone}, kGuide},
        {"full screen again: nothing", {kGuide, kNone}, kGuide, PagePlace::FullScreen, 0,
         {}, {kGuide, kNone}, kGuide},
        {"another view full screen takes the place of the first", {kGuide, kNone}, kLive,
         PagePlace::FullScreen, 0,
         {{K::LeaveFullScreen, kGuide}, {K::EnterFullScreen, kLive}}, {kLive, kNone}, kLive},
        {"back home from full screen", {kGuide, kNone}, kGuide, PagePlace::Home, 0,
         {{K::LeaveFullScreen, kGuide}}, {}, kGuide},
        {"home when home: nothing", {}, kGuide, PagePlace::Home, 0, {}, {}, kGuide},
        {"the live view into the mini player", {}, kLive, PagePlace::MiniPlayer, 0,
         {{K::OpenMiniPlayer, kLive}}, {kNone, kLive}, kLive},
        {"the mini player while another view is full screen", {kGuide, kNone}, kLive,
         PagePlace::MiniPlayer, 0,
         {{K::LeaveFullScreen, kGuide}, {K::OpenMiniPlayer, kLive}}, {kNone, kLive}, kLive},
        {"the mini player from the live view's own full screen", {kLive, kNone}, kLive,
         PagePlace::MiniPlayer, 0,
         {{K::LeaveFullScreen, kLive}, {K::OpenMiniPlayer, kLive}}, {kNone, kLive}, kLive},
        {"full screen from the mini player keeps it open", {kNone, kLive}, kLive,
         PagePlace::FullScreen, 0, {{K::EnterFullScreen, kLive}}, {kLive, kLive}, kLive},
        {"out of full screen back into the mini player", {kLive, kLive}, kLive,
         PagePlace::MiniPlayer, 0, {{K::LeaveFullScreen, kLive}}, {kNone, kLive}, kLive},
        {"home from full screen in the mini player: both left", {kLive, kLive}, kLive,
         PagePlace::Home, 0,
         {{K::LeaveFullScreen, kLive}, {K::CloseMiniPlayer, kLive}}, {}, kGuide},
        {"home from the mini player", {kNone, kLive}, kLive, PagePlace::Home, 0,
         {{K::CloseMiniPlayer, kLive}}, {}, kGuide},
        {"a portal view full screen brings the portal back first", {kNone, kLive}, kGuide,
         PagePlace::FullScreen, 0,
         {{K::CloseMiniPlayer, kLive}, {K::EnterFullScreen, kGuide}}, {kGuide, kNone}, kGuide},
        {"home of another view leaves the mini player be", {kNone, kLive}, kGuide,
         PagePlace::Home, 0, {}, {kNone, kLive}, kLive},
        {"a tab shown", {}, kGuide, std::nullopt, 1, {{K::ShowTab, 1}}, {}, kGuide},
        {"a tab shown from full screen", {kLive, kNone}, kGuide, std::nullopt, 1,
         {{K::LeaveFullScreen, kLive}, {K::ShowTab, 1}}, {}, kGuide},
        {"a tab shown from the mini player", {kNone, kLive}, kGuide, std::nullopt, 1,
         {{K::CloseMiniPlayer, kLive}, {K::ShowTab, 1}}, {}, kGuide},
        {"a tab shown from full screen in the mini player", {kLive, kLive}, kGuide,
         std::nullopt, 1,
         {{K::LeaveFullScreen, kLive}, {K::CloseMiniPlayer, kLive}, {K::ShowTab, 1}}, {},
         kGuide},
        {"no view: nothing", {kGuide, kNone}, kNone, PagePlace::Home, 0, {}, {kGuide, kNone},
         kGuide},
    };
    // clang-format on
    return cases;
}

TEST(PageStageTest, PlansEachMoveFromEachScene) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::vector<StageStep> steps =
            c.to ? PlanPlace(c.scene, c.view, *c.to) : PlanShowTab(c.scene, c.tab);
        EXPECT_EQ(Describe(steps), Describe(c.steps));
        StageScene scene = c.scene;
        for (const StageStep& step : steps) scene = AfterStep(scene, step);
        EXPECT_EQ(scene, c.after) << "full screen " << scene.fullScreen << ", mini player "
                                  << scene.miniPlayer;
        // In sight afterwards: the view moved, or the one on the current tab.
        EXPECT_EQ(ViewInSight(scene, kGuide), c.inSight);
        if (c.to && c.view >= 0) {
            const PagePlace expected = c.after.fullScreen == c.view   ? PagePlace::FullScreen
                                       : c.after.miniPlayer == c.view ? PagePlace::MiniPlayer
                                                                      : PagePlace::Home;
            EXPECT_EQ(PlaceIn(scene, c.view), expected);
        }
    }
}

// Wherever a view is, placing it anywhere and then home leaves every view home, and the page on
// the current tab in sight.
TEST(PageStageTest, HomeAfterAnyMoveLeavesEveryViewHome) {
    const StageScene scenes[] = {
        {}, {kGuide, kNone}, {kLive, kNone}, {kNone, kLive}, {kLive, kLive}};
    const PagePlace places[] = {PagePlace::Home, PagePlace::FullScreen, PagePlace::MiniPlayer};
    for (const StageScene& start : scenes) {
        for (const PagePlace to : places) {
            SCOPED_TRACE(::testing::Message()
                         << "from " << start.fullScreen << "/" << start.miniPlayer << " to "
                         << static_cast<int>(to));
            StageScene scene = start;
            for (const StageStep& step : PlanPlace(scene, kLive, to))
                scene = AfterStep(scene, step);
            EXPECT_EQ(PlaceIn(scene, kLive), to);
            for (const StageStep& step : PlanShowTab(scene, 2)) scene = AfterStep(scene, step);
            EXPECT_EQ(scene, StageScene{});
            EXPECT_EQ(ViewInSight(scene, kGuide), kGuide);
        }
    }
}

}  // namespace
}  // namespace quorin
