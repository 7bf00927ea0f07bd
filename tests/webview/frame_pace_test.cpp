// SPDX-License-Identifier: MIT
// How often a view takes the engine's frames: as often as its playing video needs, or every
// refresh of the screen.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "platform/web/frame_pacer.h"

namespace quorin {
namespace {

struct Case {
    const char* what;
    PaceScene scene;
    int refreshesPerTake;
};

// A 25 frames a second video playing in sight, nobody using the view, on a 60 Hz screen.
PaceScene Watched(double videoRate = 25, double screenRate = 60) {
    return {.inSight = true,
            .videoPlays = true,
            .videoRate = videoRate,
            .inUse = false,
            .screenRate = screenRate};
}

PaceScene With(PaceScene scene, bool PaceScene::* field, bool value) {
    scene.*field = value;
    return scene;
}

TEST(RefreshesPerTake, EnoughForEveryFrameOfThePlayingVideoAndNoMore) {
    const std::vector<Case> cases = {
        {"25 fps on 60 Hz: 30 takes a second", Watched(25), 2},
        {"30 fps on 60 Hz", Watched(30), 2},
        {"29.97 fps counts as 30", Watched(29.97), 2},
        {"24 fps on 60 Hz", Watched(24), 2},
        {"a little over 30 fps needs every refresh", Watched(30.5), 1},
        {"50 fps on 60 Hz: every refresh", Watched(50), 1},
        {"60 fps on 60 Hz", Watched(60), 1},
        {"faster than the screen", Watched(120), 1},
        {"12.5 fps on 60 Hz", Watched(12.5), 4},
        {"5 fps: still 15 takes a second", Watched(5), 4},
        {"25 fps on 50 Hz", Watched(25, 50), 2},
        {"25 fps on 75 Hz", Watched(25, 75), 3},
        {"25 fps on 120 Hz", Watched(25, 120), 4},
        {"50 fps on 120 Hz", Watched(50, 120), 2},
        {"a person uses the view", With(Watched(), &PaceScene::inUse, true), 1},
        {"the video is paused or gone", With(Watched(), &PaceScene::videoPlays, false), 1},
        {"the view is out of sight", With(Watched(), &PaceScene::inSight, false), 1},
        {"the video's rate not known yet", Watched(0), 1},
        {"a rate that is no number", Watched(std::nan("")), 1},
        {"a screen that says no rate", Watched(25, 0), 1},
        {"a screen rate that is no number", Watched(25, std::nan("")), 1},
        {"nothing plays", PaceScene{}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(RefreshesPerTake(c.scene), c.refreshesPerTake) << c.what;
}

}  // namespace
}  // namespace quorin
