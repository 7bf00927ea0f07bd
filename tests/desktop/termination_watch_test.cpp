// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/desktop/termination_watch.h"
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

TEST(TerminationWatch, TheBackstopWaitsItsDelayAndRunsOnce) {
    std::atomic<int> backstops = 0;
    TerminationWatch watch(300ms, [&backstops] { ++backstops; });
    const auto armed = std::chrono::steady_clock::now();
    watch.arm();
    watch.arm();  // a second end does not start a second countdown
    ASSERT_TRUE(WaitUntil([&] { return backstops > 0; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - armed, 300ms);
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(backstops, 1);
}

TEST(TerminationWatch, ABackstopNotDueWhenTheWatchGoesNeverRuns) {
    std::atomic<int> backstops = 0;
    {
        TerminationWatch watch(10s, [&backstops] { ++backstops; });
        watch.arm();
    }
    {
        TerminationWatch unarmed(1ms, [&backstops] { ++backstops; });
    }
    EXPECT_EQ(backstops, 0);
}

}  // namespace
}  // namespace quorin
