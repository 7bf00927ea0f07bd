// SPDX-License-Identifier: MIT
// Closing the dialogs, and the ways to the exit confirmation.
#include <gtest/gtest.h>
#include <QKeyEvent>

#include "tests/dialogs/dialogs_testing.h"

namespace quorin::testing {
namespace {

using ClosingTest = PortalTest;

// Every way out of a dialog but the exit confirmation's OK closes it, returns from the modal
// run, and leaves the portal as it was.
TEST_F(ClosingTest, DialogsCloseAndLeaveThePortalAsItWas) {
    struct Case {
        WindowId window;
        const char* how;      // the control clicked, or "Esc"
        const char* handled;  // the control whose handler closes the window
    };
    const Case cases[] = {
        {WindowId::ExitConfirm, "超级按钮2", "超级按钮2"},
        {WindowId::ExitConfirm, "图形按钮9", "图形按钮9"},
        {WindowId::ExitConfirm, "Esc", "图形按钮9"},
        {WindowId::About, "图形按钮1", "图形按钮1"},
        {WindowId::About, "图形按钮2", "图形按钮2"},
        {WindowId::About, "Esc", "图形按钮2"},
    };
    auto* tabs = Child<SkinTabControl>(portal, "高级选择夹1");
    int page = 1;
    for (const Case& c : cases) {
        const WindowDefinition& definition = WindowDefinitionOf(c.window);
        SCOPED_TRACE(std::string(definition.name) + " " + c.how);
        tabs->tabBar()->setCurrentIndex(page++ % 5);
        const PortalState before = State();
        Recorder::calls.clear();
        QPointer<SkinWindow> dialog;
        driver.Expect(IsWindowNamed(definition.name.data()), [&](QWidget*) {
            dialog = host.window(c.window);
            ASSERT_NE(dialog, nullptr);
            if (U(c.how) == U("Esc")) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog.data(),
                                Qt::Key_Escape);
            } else {
                Click(Child(dialog, c.how));
            }
        });
        host.LoadWindowModal(definition);
        EXPECT_TRUE(driver.acted());
        EXPECT_FALSE(driver.rescued()) << "still open at the deadline";
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(host.window(c.window), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(Recorder::Count(c.window, U(c.handled)), 1);
        EXPECT_EQ(State(), before);
    }
}

// The close button, the menu's 退出 and a close request from the desktop (Alt+F4, the task
// bar) all ask first; cancelling keeps the portal open.
TEST_F(ClosingTest, EveryWayOfClosingThePortalAsksFirst) {
    struct Case {
        const char* how;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"close button", [&] { Click(Child(portal, "图形按钮1")); }},
        {"menu",
         [&] {
             QMenu* popup = PopUpWithButton();
             ASSERT_NE(popup, nullptr);
             ClickEntry(popup, Entry(popup, U("退出")));
         }},
        {"desktop", [&] { EXPECT_FALSE(portal->close()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const PortalState before = State();
        QString title;
        driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget* modal) {
            title = modal->windowTitle();
            Click(Child(host.window(WindowId::ExitConfirm), "超级按钮2"));
        });
        c.request();
        ASSERT_TRUE(WaitUntil([&] { return driver.finished(); }));
        EXPECT_TRUE(driver.acted()) << "no exit confirmation";
        EXPECT_FALSE(driver.rescued());
        EXPECT_EQ(title, U("退出Velmor网络电视"));
        EXPECT_EQ(host.window(WindowId::Main), portal);
        EXPECT_EQ(State(), before);
    }
    EXPECT_EQ(Recorder::Count(WindowId::ExitConfirm, U("超级按钮2")), 3);
}

// Confirming is dispatched to its handler (which ends the process, so it is only recorded here;
// the end-to-end test runs it).
TEST_F(ClosingTest, ConfirmButtonReachesItsHandler) {
    driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget*) {
        SkinWindow* exit = host.window(WindowId::ExitConfirm);
        Click(Child(exit, "超级按钮1"));
        EXPECT_EQ(Recorder::Count(WindowId::ExitConfirm, U("超级按钮1")), 1);
        Click(Child(exit, "超级按钮2"));
    });
    host.LoadWindowModal(ExitConfirmWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

}  // namespace
}  // namespace quorin::testing
