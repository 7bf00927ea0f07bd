// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace quorin {

// The wait before the n-th try again of something that failed for want of a network (n = 1
// for the first): 2 s, doubling each time, at most 60 s. Short at first, because an outage is
// often a router that restarts or a network that comes up a moment after the program; at most a
// minute, because a person who has waited that long expects the program to notice soon once the
// site is back, and a try a minute costs the site nothing.
std::chrono::milliseconds RetryDelay(int attempt);

// Runs an action again after a failure: after RetryDelay(n) the n-th time it is scheduled since
// the last reset, or at once when runNow() is called (the network is back), whichever comes
// first. At most one action waits; scheduling another replaces it. Lives on the user-interface
// thread.
class RetryTimer : public QObject {
    Q_OBJECT
  public:
    explicit RetryTimer(QObject* parent);

    void schedule(std::function<void()> action);
    // Runs the waiting action now; nothing when none waits.
    void runNow();
    // Drops the waiting action; the next delay stays where it was.
    void cancel();
    // Drops the waiting action and starts the delays from the first again.
    void reset();

    bool pending() const { return static_cast<bool>(action_); }
    // How long until the waiting action runs (zero when none waits).
    std::chrono::milliseconds remaining() const;
    int attempts() const { return attempts_; }

  Q_SIGNALS:
    // Emitted when an action starts waiting, and when the wait ends (it ran or was dropped).
    void changed();

  private:
    QTimer timer_;
    std::function<void()> action_;
    int attempts_ = 0;
};

}  // namespace quorin
