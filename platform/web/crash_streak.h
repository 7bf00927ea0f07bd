// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace quorin {

// Whether a page whose renderer crashed is loaded again by itself. A renderer may die once (a
// memory peak, the desktop's out-of-memory killer picking it), and the page is then loaded
// again; but a page that brings its renderer down at every load would be loaded again and again
// for as long as the portal runs, each time costing the site a load and the machine a renderer.
// So a page's crashes are counted in a row: a load that stays up kStaysUp before its renderer
// crashes starts a new row, and the kInARow-th crash in a row leaves the page crashed until a
// person loads it again (the page's notice, F5); that load starts the count afresh.
//
// Fed by PortalWebView with each of its page's load starts and abnormal renderer ends.
class CrashStreak {
  public:
    using Clock = std::chrono::steady_clock;

    // One crash can be bad luck, and a second one too (two memory peaks); the third in a row
    // says the page itself brings its renderer down.
    static constexpr std::size_t kInARow = 3;
    // Longer than a page of the site takes to load and start its channel, so a page that
    // crashes while it loads or starts never stays up that long; a page that ran longer and
    // then crashed is met as a page that crashed once.
    static constexpr std::chrono::seconds kStaysUp{30};

    // A load of the page started at `now`: the view's own reload after a crash, the page's own
    // move, or a person's load. A page left crashed is loaded by a person only (nothing of the
    // portal loads it), so then the count starts afresh.
    void loadStarted(Clock::time_point now);
    // The page's renderer ended abnormally at `now`: true when the page is to be loaded again
    // by itself, false when this was the kInARow-th crash in a row and the page is left crashed.
    bool crashed(Clock::time_point now);

    // Whether the renderer ended abnormally and no load has started since.
    bool down() const { return down_; }
    // Whether the page is left crashed, waiting for a person to load it.
    bool leftCrashed() const { return leftCrashed_; }

  private:
    std::size_t inARow_ = 0;
    std::optional<Clock::time_point> upSince_;  // when the load now up started
    bool down_ = false;
    bool leftCrashed_ = false;
};

}  // namespace quorin
