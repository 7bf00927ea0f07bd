// SPDX-License-Identifier: MIT
// A page's dialog in the portal's own window.
#include <gtest/gtest.h>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>
#include <optional>

#include "platform/web/page_dialogs.h"
#include "platform/web/portal_web_view.h"
#include "tests/dialogs/dialogs_testing.h"
#include "tests/support/web_testing.h"

namespace quorin::testing {
namespace {

using PageDialogInPortalTest = PortalTest;

// While the page in view waits for its dialog, the title strip works as ever: the close
// button's exit confirmation comes and can be cancelled, the menu pops up, the window
// minimises and comes back; nothing is modal to the portal. The dialog is there all along, and
// the page gets its answer.
TEST_F(PageDialogInPortalTest, TheTitleStripAnswersWhileAPageAsks) {
    // The sponsors' page: a page that stays as it is (the live channel's may be reloaded by
    // its recovery meanwhile), once its own document is there.
    Child<SkinTabControl>(portal, main_window::kTabs)->tabBar()->setCurrentIndex(2);
    auto* view = Child<PortalWebView>(portal, main_window::kSponsorsView);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        return view->isVisible() && view->url().scheme() == U("http") &&
               !view->page()->isLoading() &&
               Eval(view, U("document.readyState")).toString() == U("complete");
    }));

    // What is seen while the dialog is up, from within its wait (the test's own code waits
    // meanwhile): a timer looks for the dialog and goes through the title strip once.
    struct Seen {
        bool modal = true;
        bool exitConfirmation = false;
        bool menu = false;
        bool minimised = false;
        bool dialogStayed = false;
    };
    std::optional<Seen> seen;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // A dialog modal to the portal is noted and closed: the test fails instead of hanging.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !seen) {
            look.stop();
            seen.emplace();
            modal->close();
            return;
        }
        auto* dialog = portal->findChild<PageDialogOverlay*>();
        if (seen || !dialog || !dialog->isVisible()) return;
        look.stop();
        Seen& now = seen.emplace();
        const QPointer<PageDialogOverlay> up = dialog;
        now.modal = QApplication::activeModalWidget() != nullptr;

        driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget*) {
            Click(Child(host.window(WindowId::ExitConfirm), exit_window::kCancelButton));
        });
        Click(Child(portal, main_window::kCloseButton));
        EXPECT_TRUE(WaitUntil([&] { return driver.finished(); }));
        now.exitConfirmation = driver.acted() && !driver.rescued();

        if (QMenu* popup = PopUpWithButton()) {
            now.menu = true;
            popup->close();
            EXPECT_TRUE(WaitUntil([&] { return !popup->isVisible(); }, 5000));
        }

        Click(Child(portal, main_window::kMinimizeButton));
        now.minimised = WaitUntil([&] { return portal->isMinimized(); }, 5000);
        portal->showNormal();
        EXPECT_TRUE(WaitUntil([&] { return !portal->isMinimized() && portal->isVisible(); }, 5000));

        now.dialogStayed = up && up->isVisible();
        if (up) Click(up->okButton());
    });
    look.start();
    ASSERT_TRUE(Eval(view, U("window.answer = null; setTimeout(function () {"
                             " window.answer = confirm('节目单已更新，现在刷新吗？'); }, 0); true"))
                    .toBool());
    ASSERT_TRUE(WaitUntil([&] { return Eval(view, U("window.answer")).isValid(); }, 30000))
        << "the page got no answer";

    ASSERT_TRUE(seen.has_value()) << "no dialog came";
    EXPECT_FALSE(seen->modal);
    EXPECT_TRUE(seen->exitConfirmation);
    EXPECT_TRUE(seen->menu);
    EXPECT_TRUE(seen->minimised);
    EXPECT_TRUE(seen->dialogStayed);
    EXPECT_EQ(Eval(view, U("window.answer")), QVariant(true));
    EXPECT_EQ(host.window(WindowId::Main), portal);
}

}  // namespace
}  // namespace quorin::testing
