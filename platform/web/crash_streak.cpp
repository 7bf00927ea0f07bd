// SPDX-License-Identifier: MIT
#include "platform/web/crash_streak.h"

#include <utility>

namespace quorin {

void CrashStreak::loadStarted(Clock::time_point now) {
    if (std::exchange(leftCrashed_, false)) inARow_ = 0;
    down_ = false;
    upSince_ = now;
}

bool CrashStreak::crashed(Clock::time_point now) {
    if (upSince_ && now - *upSince_ >= kStaysUp) inARow_ = 0;
    // The load is down: a second end without a load between is counted as one more crash in
    // the row, never as a page that stayed up.
    upSince_.reset();
    down_ = true;
    if (leftCrashed_ || ++inARow_ >= kInARow) {
        leftCrashed_ = true;
        return false;
    }
    return true;
}

}  // namespace quorin
