// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quorin {

// The kinds of line on standard error that a page can make the portal write as often as it
// likes: a move to another site refused, a hand-off to the desktop dropped, a pop-up refused.
enum class RefusalLine { Move, HandOff, PopUp };
inline constexpr std::size_t kRefusalLines = 3;
static_assert(static_cast<std::size_t>(RefusalLine::PopUp) + 1 == kRefusalLines,
              "kRefusalLines counts every kind of RefusalLine");

// Paces those lines: of each kind, one every kEvery at most. Those held back meanwhile are
// counted, and the next line of their kind that is written says how many ("... (and 12 more
// like it)"). A page that loops on a refused move or a download would otherwise write a line
// each time, as fast as it asks, into the desktop's journal.
class StderrPace {
  public:
    using Clock = std::chrono::steady_clock;
    // A page that loops writes 12 lines a minute of a kind; a person who tries again after a
    // pause sees the line again.
    static constexpr std::chrono::seconds kEvery{5};

    // On the steady clock.
    StderrPace();
    // On the clock `now` tells (a test's own).
    explicit StderrPace(std::function<Clock::time_point()> now);

    // The line to write for a refusal of `kind` now: `text`, with the count of the lines of its
    // kind held back since the last one written. None while a line of its kind was written
    // less than kEvery ago: this one is counted then.
    std::optional<std::string> pace(RefusalLine kind, std::string text);

    // Writes pace's line, if there is one, on standard error as the program's.
    void say(RefusalLine kind, std::string text);

  private:
    struct Kind {
        std::optional<Clock::time_point> lastWritten;
        std::size_t heldBack = 0;
    };

    std::function<Clock::time_point()> now_;
    std::array<Kind, kRefusalLines> kinds_{};
};

}  // namespace quorin
