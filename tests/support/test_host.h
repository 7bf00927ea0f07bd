// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/page_texts.h"
#include "app/window_registry.h"
#include "platform/process/process_life.h"
#include "platform/qt/qt_ui_host.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"

namespace quorin::testing {

// A process for tests: every worker's thread is kept, so a test can wait for the workers it
// started and join them, and ending the program only records the exit code (the test binary
// goes on; the end-to-end tests run the real end).
class TestProcess final : public ProcessLife {
  public:
    ~TestProcess() override { JoinWorkers(); }

    void StartWorker(std::function<void()> work) override {
        const std::lock_guard lock(mutex_);
        ++running_;
        threads_.emplace_back([this, work = std::move(work)] {
            work();
            const std::lock_guard done(mutex_);
            --running_;
            finished_.notify_all();
        });
    }

    void End(int exitCode) override {
        const std::lock_guard lock(mutex_);
        exitCodes_.push_back(exitCode);
    }

    // True once every worker started so far has returned; false if one is still running when
    // the deadline passes.
    bool WaitForWorkers(std::chrono::milliseconds deadline) {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, deadline, [this] { return running_ == 0; });
    }

    // Waits for every worker without a deadline: their site reads are bounded, so they end.
    void JoinWorkers() {
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (std::thread& thread : threads) thread.join();
    }

    // The exit codes the program was ended with, in order.
    std::vector<int> ExitCodes() const {
        const std::lock_guard lock(mutex_);
        return exitCodes_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    std::vector<int> exitCodes_;
};

namespace detail {
// Holds the process and the web room so that they are made before the host and go after it
// and its windows.
struct WithTestProcessAndRoom {
    TestProcess process;
    WebProfile profile{WebProfileFolders::None()};
    WebRoom room{profile, SiteHostsOf(MainWindowDefinition()), WebPageTexts()};
};
}  // namespace detail

// The Qt host on a TestProcess, its pages made by a web room of its own on a profile that
// keeps nothing on disk. Its workers are joined before the host goes; a subclass that its
// workers call into waits for them (process.WaitForWorkers) before its own members go.
class TestQtUiHost : protected detail::WithTestProcessAndRoom, public QtUiHost {
  public:
    explicit TestQtUiHost(Dispatcher dispatch) : QtUiHost(dispatch, process, room) {}
    ~TestQtUiHost() override { process.JoinWorkers(); }

    TestProcess& testProcess() { return process; }
    WebRoom& webRoom() { return room; }
};

}  // namespace quorin::testing
