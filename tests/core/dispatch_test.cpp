// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/control_names.h"
#include "tests/core/fake_ui_host.h"

namespace quorin {
namespace {

using ::testing::ElementsAre;
using testing::FakeUiHost;
using ::testing::IsEmpty;

// Each event reaches its own handler, which shows by the host calls it makes (the menu skin's
// makes none).
TEST(Dispatch, RunsTheBoundHandler) {
    using namespace main_window;
    // One row is one event and the full list of host calls it should cause, in order; an empty
    // list means the handler runs without touching the host.
    struct Case {
        WindowId window;
        std::string_view source;
        Event event;
        std::vector<std::string> calls;
    };
    // clang-format off
    const Case cases[] = {
        {WindowId::Main,        kHomeButton,                 Event::Clicked,       {"OpenUrlInBrowser http://home.quorin.test"}},
        {WindowId::Main,        kMenuButton,                 Event::Clicked,       {"PopupMenu MainWindow " + std::string(kMenu)}},
        {WindowId::Main,        kMinimizeButton,             Event::Clicked,       {"MinimizeWindow MainWindow"}},
        {WindowId::Main,        kCloseButton,                Event::Clicked,       {"LoadWindowModal ExitConfirmWindow"}},
        {WindowId::Main,        kExitEntry,                  Event::Clicked,       {"LoadWindowModal ExitConfirmWindow"}},
        {WindowId::Main,        kAboutEntry,                 Event::Clicked,       {"LoadWindowModal AboutWindow"}},
        {WindowId::Main,        kCountButton,                Event::Clicked,       {"StartThread"}},
        {WindowId::Main,        kMenuSkin,                   Event::MenuSkinFirst, {}},
        {WindowId::About,       about_window::kOkButton,     Event::Clicked,       {"CloseWindow AboutWindow"}},
        {WindowId::About,       about_window::kCloseButton,  Event::Clicked,       {"CloseWindow AboutWindow"}},
        {WindowId::ExitConfirm, exit_window::kCloseButton,   Event::Clicked,       {"CloseWindow ExitConfirmWindow"}},
        {WindowId::ExitConfirm, exit_window::kCancelButton,  Event::Clicked,       {"CloseWindow ExitConfirmWindow"}},
        {WindowId::ExitConfirm, exit_window::kConfirmButton, Event::Clicked,       {"EndProgram 0"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh host for each row keeps the recorded calls of one event out of the next
        // comparison.
        FakeUiHost host;
        // The return value tells whether a binding was found, which the calls alone cannot show
        // for the menu skin row, whose list is empty.
        EXPECT_TRUE(Dispatch(host, c.window, c.source, c.event)) << c.source;
        EXPECT_EQ(host.calls, c.calls) << c.source;
    }
}

TEST(Dispatch, IgnoresEventsWithoutABinding) {
    struct Case {
        WindowId window;
        std::string_view source;
        Event event;
    };
    // A binding has to match window, source and event at once; these rows get at least one of the
    // three wrong.
    const Case cases[] = {
        {WindowId::Main, main_window::kNoticeLabel, Event::Clicked},  // a label
        {WindowId::Main, main_window::kHelpMenu, Event::Clicked},     // a submenu's own entry
        {WindowId::Main, main_window::kMenu, Event::Clicked},         // the hidden top-level entry
        {WindowId::Main, main_window::kHomeButton, Event::Tick},      // right source, wrong event
        {WindowId::About, "", Event::Created},  // dialogs have no creation handler
        {WindowId::ExitConfirm, "", Event::Created},
        {WindowId::About, exit_window::kConfirmButton, Event::Clicked},  // a name of another window
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        // Both checks matter: the event has to be reported as unhandled, and no handler may have
        // run on the way.
        EXPECT_FALSE(Dispatch(host, c.window, c.source, c.event)) << c.source;
        EXPECT_THAT(host.calls, IsEmpty()) << c.source;
    }
}

// The timer's tick handler starts the same worker as the hidden button.
TEST(Dispatch, TimerTickStartsTheCountWorker) {
    FakeUiHost host;
    EXPECT_TRUE(Dispatch(host, WindowId::Main, main_window::kCountTimer, Event::Tick));
    EXPECT_THAT(host.calls, ElementsAre("StartThread"));
    // The fake only queues the routine, so the worker has not run yet and none of its reads appear
    // in the calls.
    EXPECT_EQ(host.threads.size(), 1u);
}

TEST(ProgramEntry, OpensThePortalRunsTheLoopAndEndsWithZero) {
    FakeUiHost host;
    // With creation events off, LoadWindow records its own line and nothing else, which leaves
    // just the calls ProgramEntry makes itself.
    host.dispatchCreation = false;
    ProgramEntry(host);
    EXPECT_THAT(host.calls, ElementsAre("LoadWindow MainWindow", "RunEventLoop", "EndProgram 0"));
}

// LoadWindow dispatches the Created event before it returns, so the handler's calls fall between
// the opening of the window and the event loop.
TEST(ProgramEntry, CreationHandlerRunsWhileTheWindowOpens) {
    FakeUiHost host;
    ProgramEntry(host);
    // Guards the index and the iterator arithmetic below, which need at least three recorded
    // calls.
    ASSERT_GE(host.calls.size(), 4u);
    EXPECT_EQ(host.calls.front(), "LoadWindow MainWindow");
    EXPECT_EQ(host.calls[1], "HttpReadFile http://127.0.0.1:10001/go.txt");
    // With nothing scripted, both reads count as answered and empty, so no retry is queued and
    // StartThread ends the creation handler. The full list is ten calls: the window, three for
    // each of the two lines, the thread, the loop and the end.
    EXPECT_THAT(std::vector(host.calls.end() - 3, host.calls.end()),
                ElementsAre("StartThread", "RunEventLoop", "EndProgram 0"));
}

}  // namespace
}  // namespace quorin
