// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <thread>

class QSocketNotifier;

namespace quorin {

// The end of the program when the desktop asks for it (SIGTERM at logout or shutdown, SIGHUP
// when the terminal goes, SIGINT from Ctrl+C) and a backstop for every end.
//
// The first signal is reported as terminationRequested() on the thread that made the watch
// (the user-interface thread), where the program ends as it does after the exit confirmation,
// only without asking. The end is taken once, however it began: a signal that comes once the
// end has begun (a logout sends SIGTERM then SIGHUP; Ctrl+C twice; a logout while the exit
// confirmed writes the profile) is not reported, so it never begins the end again in the
// middle of the profile's write. An end that did not come from a signal says so with
// endBegun(), before it runs the events. The first signal, or endBegun(), also starts the
// backstop: if the process still runs `backstopDelay` later (the user-interface thread busy, a
// teardown that hangs), `backstop` runs on a thread of its own and must end the process. One
// watch at a time per process.
class TerminationWatch final : public QObject {
    Q_OBJECT
  public:
    using Backstop = std::function<void()>;

    TerminationWatch(std::chrono::milliseconds backstopDelay, Backstop backstop,
                     QObject* parent = nullptr);
    // Restores the signals' default handling and stops the backstop's thread.
    ~TerminationWatch() override;

    // The end has begun without a signal (the exit confirmation): from now on no signal is
    // reported, and the backstop's countdown starts now, unless it already runs. On the thread
    // that made the watch.
    void endBegun();

  Q_SIGNALS:
    void terminationRequested();

  private:
    void watchBackstop();

    std::chrono::milliseconds backstopDelay_;
    Backstop backstop_;
    QSocketNotifier* notifier_ = nullptr;
    std::thread backstopThread_;
    bool ended_ = false;  // the end has begun: terminationRequested() emitted, or endBegun()
};

}  // namespace quorin
