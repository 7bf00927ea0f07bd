// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <chrono>
#include <optional>
#include <string>

#include "platform/web/stderr_pace.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

// A page refusing again and again, of two kinds at once, as the lines it would have written.
TEST(StderrPace, OneLineOfAKindEveryFewSecondsWithTheCountOfTheRest) {
    using Clock = StderrPace::Clock;
    static_assert(StderrPace::kEvery == 5s, "the times below are set for 5 s");
    const Clock::time_point t0{};
    Clock::time_point now = t0;
    StderrPace pace([&now] { return now; });
    struct Step {
        Clock::duration at;
        RefusalLine kind;
        const char* text;
        std::optional<std::string> written;
    };
    const Step steps[] = {
        {0s, RefusalLine::Move, "move a", "move a"},
        {1s, RefusalLine::Move, "move b", std::nullopt},
        // Another kind has a pace of its own.
        {1s, RefusalLine::HandOff, "hand-off a", "hand-off a"},
        {4900ms, RefusalLine::Move, "move c", std::nullopt},
        // kEvery after the last one written: written, with the two held back.
        {5s, RefusalLine::Move, "move d", "move d (and 2 more like it)"},
        {6s, RefusalLine::HandOff, "hand-off b", "hand-off b"},
        {7s, RefusalLine::Move, "move e", std::nullopt},
        {8s, RefusalLine::PopUp, "pop-up a", "pop-up a"},
        // Long after: the count was said, and starts again.
        {60s, RefusalLine::Move, "move f", "move f (and 1 more like it)"},
        {70s, RefusalLine::Move, "move g", "move g"},
        {70s, RefusalLine::HandOff, "hand-off c", "hand-off c"},
    };
    for (const Step& step : steps) {
        now = t0 + step.at;
        EXPECT_EQ(pace.pace(step.kind, step.text), step.written)
            << step.text << " at "
            << std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count() << " ms";
    }
}

}  // namespace
}  // namespace quorin
