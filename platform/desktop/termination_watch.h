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
// only without asking. The end is taken once: later signals (a logout sends SIGTERM then
// SIGHUP; Ctrl+C twice) are not reported, so they never cut into the end while it writes the
// profile. The first signal also starts the backstop: if the process still runs
// `backstopDelay` later (the user-interface thread busy, a teardown that hangs), `backstop`
// runs on a thread of its own and must end the process. arm() starts the backstop for an end
// that did not come from a signal. One watch at a time per process.
class TerminationWatch final : public QObject {
    Q_OBJECT
  public:
    using Backstop = std::function<void()>;

    TerminationWatch(std::chrono::milliseconds backstopDelay, Backstop backstop,
                     QObject* parent = nullptr);
    // Restores the signals' default handling and stops the backstop's thread.
    ~TerminationWatch() override;

    // Starts the backstop's countdown now, unless it is already running.
    void arm();

  Q_SIGNALS:
    void terminationRequested();

  private:
    void watchBackstop();

    std::chrono::milliseconds backstopDelay_;
    Backstop backstop_;
    QSocketNotifier* notifier_ = nullptr;
    std::thread backstopThread_;
    bool requested_ = false;  // terminationRequested() was emitted
};

}  // namespace quorin
