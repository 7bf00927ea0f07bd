// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace quorin {

// The life of the process as a host sees it: where workers run and how the program ends. The
// program runs on ProgramProcess; a test gives its host a process that keeps its workers, so
// the test can wait for them, and that only records the end.
class ProcessLife {
  public:
    virtual ~ProcessLife() = default;

    // Runs the work on a thread of its own.
    virtual void StartWorker(std::function<void()> work) = 0;
    // Ends the program with this exit code.
    virtual void End(int exitCode) = 0;
};

// The program's own process.
//
// A worker runs on a detached thread: nobody waits for it and no handle is kept, so a worker
// stuck in a site read never holds up the end.
//
// The end runs, on the thread that ends the program, the steps added with BeforeExit in the
// order they were added, each told the time by which it has to be done. Then it kills the web
// engine's helper processes and leaves at once: no destructors run and no worker is waited
// for. An End() while the steps run (from a step, or from the events a step runs) leaves at
// once, the rest of the steps cut short: whatever may ask for the end again (the desktop's
// signals) must stop asking once the end has begun.
class ProgramProcess final : public ProcessLife {
  public:
    using Clock = std::chrono::steady_clock;
    // A step returns by the deadline it is given; the end cannot cut a late step short.
    using ExitStep = std::function<void(Clock::time_point deadline)>;

    void BeforeExit(std::chrono::milliseconds budget, ExitStep step);

    void StartWorker(std::function<void()> work) override;
    [[noreturn]] void End(int exitCode) override;

  private:
    struct Step {
        std::chrono::milliseconds budget;
        ExitStep run;
    };
    std::vector<Step> steps_;
    bool ending_ = false;
};

}  // namespace quorin
