// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/desktop/termination_watch.h"
#include "platform/process/process_life.h"
#include "tests/support/gui_testing.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using testing::WaitUntil;

TEST(TerminationWatch, EachSignalOfTheDesktopIsReportedOnTheUiThreadAndStartsTheBackstop) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        std::atomic<int> backstops = 0;
        TerminationWatch watch(100ms, [&backstops] { ++backstops; });
        QSignalSpy asked(&watch, &TerminationWatch::terminationRequested);
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }, 5000)) << signal;
        EXPECT_TRUE(WaitUntil([&] { return backstops == 1; }, 5000)) << signal;
    }
}

// A logout sends SIGTERM then SIGHUP, and Ctrl+C twice does the same: the end is taken once,
// and the signals that come while it runs are not reported again.
TEST(TerminationWatch, SignalsWhileTheEndRunsAreNotReportedAgain) {
    std::atomic<int> backstops = 0;
    TerminationWatch watch(300ms, [&backstops] { ++backstops; });
    QSignalSpy asked(&watch, &TerminationWatch::terminationRequested);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }, 5000));
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) ASSERT_EQ(std::raise(signal), 0);
    ASSERT_TRUE(WaitUntil([&] { return backstops > 0; }, 5000));
    WaitUntil([] { return false; }, 500);  // room for a late report
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(backstops, 1);
}

// The exit confirmed begins the end without a signal; a logout while that end writes the
// profile must not begin it again, nor start a second countdown.
TEST(TerminationWatch, SignalsOnceTheEndHasBegunWithoutOneAreNotReported) {
    std::atomic<int> backstops = 0;
    TerminationWatch watch(300ms, [&backstops] { ++backstops; });
    QSignalSpy asked(&watch, &TerminationWatch::terminationRequested);
    watch.endBegun();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ASSERT_EQ(std::raise(signal), 0);
    // The events run meanwhile, as they do while the end writes the profile.
    ASSERT_TRUE(WaitUntil([&] { return backstops > 0; }, 5000));
    WaitUntil([] { return false; }, 300);  // room for a late report
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(backstops, 1);
}

TEST(TerminationWatch, TheBackstopWaitsItsDelayAndRunsOnce) {
    std::atomic<int> backstops = 0;
    TerminationWatch watch(300ms, [&backstops] { ++backstops; });
    const auto armed = std::chrono::steady_clock::now();
    watch.endBegun();
    watch.endBegun();  // a second end does not start a second countdown
    ASSERT_TRUE(WaitUntil([&] { return backstops > 0; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - armed, 300ms);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(backstops, 1);
}

TEST(TerminationWatch, ABackstopNotDueWhenTheWatchGoesNeverRuns) {
    std::atomic<int> backstops = 0;
    {
        TerminationWatch watch(10s, [&backstops] { ++backstops; });
        watch.endBegun();
    }
    {
        TerminationWatch unarmed(1ms, [&backstops] { ++backstops; });
    }
    EXPECT_EQ(backstops, 0);
}

// Sets an environment variable for as long as it lives.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, const char* value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
        qputenv(name_, QByteArray(value));
    }
    ~EnvironmentVariable() {
        if (wasSet_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    const char* name_;
    bool wasSet_;
    QByteArray before_;
};

constexpr char kWorkDone[] = "the end's work ran to its end";

// The program's end as RunPortal wires it: the first signal ends the program, and the end's
// work (hiding the windows, writing the profile out) begins with endBegun(), then runs the
// events while it waits. `first` begins the end (0: the exit confirmation, which ends the
// program at once); `second` is raised in the end's work. Never returns when the end comes.
void EndWithASignalInItsWork(int first, int second) {
    ProgramProcess process;
    TerminationWatch watch(10s, [] {
        std::fputs("the backstop ended the process\n", stderr);
        ::_exit(7);
    });
    QObject::connect(&watch, &TerminationWatch::terminationRequested, &watch,
                     [&process] { process.End(0); });
    process.BeforeExit(2s, [&watch, second](ProgramProcess::Clock::time_point) {
        watch.endBegun();
        std::raise(second);
        // WebProfile::writeOut runs the events while the engine writes: a signal reported
        // would be handled here, and would end the process before the line below.
        WaitUntil([] { return false; }, 300);
        std::fprintf(stderr, "%s\n", kWorkDone);
    });
    if (first == 0) process.End(0);
    std::raise(first);
    WaitUntil([] { return false; }, 5000);
}

// The end leaves the process (ProgramProcess::End), so each case runs in a process of its own:
// the test program started again for it ("threadsafe": a fork of this process could not run
// its events), on no display, as the end shows no window.
TEST(TerminationWatchDeathTest, ASignalInTheEndsWorkLetsTheWorkRunToItsEnd) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const EnvironmentVariable platform("QT_QPA_PLATFORM", "offscreen");
    const EnvironmentVariable display("QUORIN_TEST_DISPLAY", "shared");
    struct Case {
        const char* name;
        int first;  // 0: the exit confirmation
        int second;
    };
    const Case cases[] = {
        {"the exit confirmed, then SIGTERM (a logout)", 0, SIGTERM},
        {"the exit confirmed, then SIGHUP", 0, SIGHUP},
        {"SIGTERM, then SIGHUP (a logout)", SIGTERM, SIGHUP},
        {"SIGINT twice (Ctrl+C)", SIGINT, SIGINT},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(EndWithASignalInItsWork(c.first, c.second), ::testing::ExitedWithCode(0),
                    kWorkDone)
            << c.name;
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace quorin
