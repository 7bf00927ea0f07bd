// SPDX-License-Identifier: MIT
#include "platform/qt/retry_timer.h"

#include <algorithm>

namespace quorin {

using namespace std::chrono_literals;

std::chrono::milliseconds RetryDelay(int attempt) {
    constexpr std::chrono::milliseconds kFirst = 2s;
    constexpr std::chrono::milliseconds kLongest = 60s;
    std::chrono::milliseconds delay = kFirst;
    for (int i = 1; i < attempt && delay < kLongest; ++i) delay *= 2;
    return std::min(delay, kLongest);
}

RetryTimer::RetryTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RetryTimer::runNow);
}

void RetryTimer::schedule(std::function<void()> action) {
    action_ = std::move(action);
    ++attempts_;
    timer_.start(RetryDelay(attempts_));
    Q_EMIT changed();
}

void RetryTimer::runNow() {
    if (!action_) return;
    timer_.stop();
    const std::function<void()> action = std::exchange(action_, {});
    Q_EMIT changed();
    action();
}

void RetryTimer::cancel() {
    timer_.stop();
    if (!std::exchange(action_, {})) return;
    Q_EMIT changed();
}

void RetryTimer::reset() {
    cancel();
    attempts_ = 0;
}

std::chrono::milliseconds RetryTimer::remaining() const {
    if (!action_) return 0ms;
    return std::chrono::milliseconds(std::max(0, timer_.remainingTime()));
}

}  // namespace quorin
