// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/fake_ui_host.h"

namespace quorin {
namespace {

using ::testing::ElementsAre;
using testing::FakeUiHost;
using ::testing::IsEmpty;

// Each event reaches its own handler, which shows by the one host call it makes.
TEST(Dispatch, RunsTheBoundHandler) {
    struct Case {
        WindowId window;
        std::string_view source;
        std::string call;
    };
    const Case cases[] = {
        {WindowId::Main, "图形按钮4", "OpenUrlInBrowser http://home.quorin.test"},
        {WindowId::Main, "图形按钮3", "PopupMenu MainWindow 文件"},
        {WindowId::Main, "图形按钮2", "MinimizeWindow MainWindow"},
        {WindowId::Main, "图形按钮1", "LoadWindowModal ExitConfirmWindow"},
        {WindowId::Main, "退出", "LoadWindowModal ExitConfirmWindow"},
        {WindowId::Main, "关于Quorin", "LoadWindowModal AboutWindow"},
        {WindowId::Main, "按钮1", "StartThread"},
        {WindowId::About, "图形按钮1", "CloseWindow AboutWindow"},
        {WindowId::About, "图形按钮2", "CloseWindow AboutWindow"},
        {WindowId::ExitConfirm, "图形按钮9", "CloseWindow ExitConfirmWindow"},
        {WindowId::ExitConfirm, "超级按钮2", "CloseWindow ExitConfirmWindow"},
        {WindowId::ExitConfirm, "超级按钮1", "EndProgram 0"},
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        EXPECT_TRUE(Dispatch(host, c.window, c.source, Event::Clicked)) << c.source;
        EXPECT_THAT(host.calls, ElementsAre(c.call)) << c.source;
    }
}

TEST(Dispatch, IgnoresEventsWithoutABinding) {
    struct Case {
        WindowId window;
        std::string_view source;
        Event event;
    };
    const Case cases[] = {
        {WindowId::Main, "透明标签4", Event::Clicked},  // a label
        {WindowId::Main, "在线帮助", Event::Clicked},   // a submenu's own entry
        {WindowId::Main, "文件", Event::Clicked},       // the hidden top-level entry
        {WindowId::Main, "图形按钮4", Event::Tick},     // right source, wrong event
        {WindowId::About, "", Event::Created},          // dialogs have no creation handler
        {WindowId::ExitConfirm, "", Event::Created},
        {WindowId::About, "超级按钮1", Event::Clicked},  // a name of another window
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        EXPECT_FALSE(Dispatch(host, c.window, c.source, c.event)) << c.source;
        EXPECT_THAT(host.calls, IsEmpty()) << c.source;
    }
}

TEST(Dispatch, MenuSkinEventDoesNothing) {
    FakeUiHost host;
    EXPECT_TRUE(Dispatch(host, WindowId::Main, "超级菜单1", Event::MenuSkinFirst));
    EXPECT_THAT(host.calls, IsEmpty());
}

// The timer's tick handler starts the same worker as the hidden button.
TEST(Dispatch, TimerTickStartsTheCountWorker) {
    FakeUiHost host;
    EXPECT_TRUE(Dispatch(host, WindowId::Main, "时钟1", Event::Tick));
    EXPECT_THAT(host.calls, ElementsAre("StartThread"));
    EXPECT_EQ(host.threads.size(), 1u);
}

TEST(ProgramEntry, OpensThePortalRunsTheLoopAndEndsWithZero) {
    FakeUiHost host;
    host.dispatchCreation = false;
    ProgramEntry(host);
    EXPECT_THAT(host.calls, ElementsAre("LoadWindow MainWindow", "RunEventLoop", "EndProgram 0"));
}

TEST(ProgramEntry, CreationHandlerRunsWhileTheWindowOpens) {
    FakeUiHost host;
    ProgramEntry(host);
    ASSERT_GE(host.calls.size(), 4u);
    EXPECT_EQ(host.calls.front(), "LoadWindow MainWindow");
    EXPECT_EQ(host.calls[1], "HttpReadFile http://127.0.0.1:18797/go.txt");
    EXPECT_THAT(std::vector(host.calls.end() - 3, host.calls.end()),
                ElementsAre("StartThread", "RunEventLoop", "EndProgram 0"));
}

}  // namespace
}  // namespace quorin
