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
        std::string_view how;      // the control clicked, or "Esc"
        std::string_view handled;  // the control whose handler closes the window
    };
    const Case cases[] = {
        {WindowId::ExitConfirm, exit_window::kCancelButton, exit_window::kCancelButton},
        {WindowId::ExitConfirm, exit_window::kCloseButton, exit_window::kCloseButton},
        {WindowId::ExitConfirm, "Esc", exit_window::kCloseButton},
        {WindowId::About, about_window::kOkButton, about_window::kOkButton},
        {WindowId::About, about_window::kCloseButton, about_window::kCloseButton},
        {WindowId::About, "Esc", about_window::kCloseButton},
    };
    auto* tabs = Child<SkinTabControl>(portal, main_window::kTabs);
    int page = 1;
    for (const Case& c : cases) {
        const WindowDefinition& definition = WindowDefinitionOf(c.window);
        SCOPED_TRACE(std::string(definition.name) + " " + std::string(c.how));
        tabs->tabBar()->setCurrentIndex(page++ % 5);
        const PortalState before = State();
        Recorder::calls.clear();
        QPointer<SkinWindow> dialog;
        driver.Expect(IsWindowNamed(definition.name), [&](QWidget*) {
            dialog = host.window(c.window);
            ASSERT_NE(dialog, nullptr);
            if (c.how == "Esc") {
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
        {"close button", [&] { Click(Child(portal, main_window::kCloseButton)); }},
        {"menu",
         [&] {
             QMenu* popup = PopUpWithButton();
             ASSERT_NE(popup, nullptr);
             ClickEntry(popup, Entry(popup, U(main_window::kExitEntry)));
         }},
        {"desktop", [&] { EXPECT_FALSE(portal->close()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const PortalState before = State();
        QString title;
        driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget* modal) {
            title = modal->windowTitle();
            Click(Child(host.window(WindowId::ExitConfirm), exit_window::kCancelButton));
        });
        c.request();
        ASSERT_TRUE(WaitUntil([&] { return driver.finished(); }));
        EXPECT_TRUE(driver.acted()) << "no exit confirmation";
        EXPECT_FALSE(driver.rescued());
        EXPECT_EQ(title, U("退出Velmor网络电视"));
        EXPECT_EQ(host.window(WindowId::Main), portal);
        EXPECT_EQ(State(), before);
    }
    EXPECT_EQ(Recorder::Count(WindowId::ExitConfirm, U(exit_window::kCancelButton)), 3);
}

// Confirming ends the program with exit code 0. The test's process only records the end (the
// end-to-end tests run the real one), so the dialog is still there to be cancelled.
TEST_F(ClosingTest, ConfirmEndsTheProgramWithZero) {
    driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget*) {
        SkinWindow* exit = host.window(WindowId::ExitConfirm);
        EXPECT_TRUE(host.testProcess().ExitCodes().empty());
        Click(Child(exit, exit_window::kConfirmButton));
        EXPECT_EQ(Recorder::Count(WindowId::ExitConfirm, U(exit_window::kConfirmButton)), 1);
        EXPECT_EQ(host.testProcess().ExitCodes(), std::vector<int>{0});
        Click(Child(exit, exit_window::kCancelButton));
    });
    host.LoadWindowModal(ExitConfirmWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

}  // namespace
}  // namespace quorin::testing
