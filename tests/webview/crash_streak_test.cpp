// SPDX-License-Identifier: MIT
// A page whose renderer crashes is loaded again by itself, but not a page that crashes at every
// load: the third crash in a row leaves it for a person (CrashStreak).
#include <gtest/gtest.h>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <vector>

#include "platform/web/crash_streak.h"

namespace quorin {
namespace {

using Clock = CrashStreak::Clock;

// What befalls the page, in order, and where that leaves it.
enum class What { Load, Crash };
enum class After {
    Up,           // a load is under way or done
    Reloading,    // crashed; the view loads it again by itself
    LeftCrashed,  // crashed; only a person loads it again
};

struct Step {
    What what;
    double at;  // seconds from the start
    After after;
};

void PrintTo(After after, std::ostream* out) {
    *out << (after == After::Up ? "up" : after == After::Reloading ? "reloading" : "left crashed");
}

TEST(CrashStreak, TheThirdCrashInARowLeavesThePageForAPerson) {
    constexpr What L = What::Load;
    constexpr What C = What::Crash;
    constexpr After Up = After::Up;
    constexpr After Re = After::Reloading;
    constexpr After Left = After::LeftCrashed;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The view's own reload comes half a second after a crash (PortalWebView::kReloadDelay).
    const Case cases[] = {
        {"three crashes in a row",
         {{L, 0, Up}, {C, 5, Re}, {L, 5.5, Up}, {C, 10, Re}, {L, 10.5, Up}, {C, 12, Left}}},
        {"a load that stays up 30 s between crashes starts a new row",
         {{L, 0, Up},
          {C, 5, Re},
          {L, 5.5, Up},
          {C, 10, Re},
          {L, 10.5, Up},
          {C, 40.5, Re},  // up 30 s: the first of a new row
          {L, 41, Up},
          {C, 42, Re},
          {L, 42.5, Up},
          {C, 43, Left}}},
        {"a load up 29 s is still in the row",
         {{L, 0, Up}, {C, 5, Re}, {L, 5.5, Up}, {C, 10, Re}, {L, 10.5, Up}, {C, 39.5, Left}}},
        {"a person's load of the crashed page starts the count afresh",
         {{L, 0, Up},
          {C, 1, Re},
          {L, 1.5, Up},
          {C, 2, Re},
          {L, 2.5, Up},
          {C, 3, Left},
          {L, 100, Up},  // the notice's button, F5
          {C, 101, Re},
          {L, 101.5, Up},
          {C, 102, Re},
          {L, 102.5, Up},
          {C, 103, Left}}},
        {"an end with no load since it was left crashed changes nothing",
         {{L, 0, Up},
          {C, 1, Re},
          {L, 1.5, Up},
          {C, 2, Re},
          {L, 2.5, Up},
          {C, 3, Left},
          {C, 60, Left}}},
    };
    const Clock::time_point start{};
    for (const Case& c : cases) {
        CrashStreak streak;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const Clock::time_point now = start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(step.at));
            bool reloads = false;
            if (step.what == What::Load)
                streak.loadStarted(now);
            else
                reloads = streak.crashed(now);
            const After got = !streak.down()         ? After::Up
                              : streak.leftCrashed() ? After::LeftCrashed
                                                     : After::Reloading;
            EXPECT_EQ(got, step.after)
                << c.name << ", step " << i << " (" << (step.what == What::Load ? "load" : "crash")
                << " at " << step.at << " s)";
            if (step.what == What::Crash) {
                EXPECT_EQ(reloads, step.after == After::Reloading)
                    << c.name << ", step " << i << ": what the crash answered";
            }
        }
    }
}

}  // namespace
}  // namespace quorin
