// SPDX-License-Identifier: MIT
// The portal started while its site is down: once the site is back, every page, both lines and
// the count arrive without a restart, at once when the network is signalled and otherwise after
// the retry delays; what loaded is not loaded again.
#include <gtest/gtest.h>
#include <QLabel>
#include <QWebEngineView>
#include <optional>
#include <set>

#include "app/control_names.h"
#include "platform/desktop/network_reachability.h"
#include "platform/qt/qt_ui_host.h"
#include "platform/web/page_recovery.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_host.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using testing::kTestSitePort;
using testing::WaitUntil;

const std::set<std::string> kPages = {"/LIve.Asp", "/?%BD%DA%C4%BF%D4%A4%B8%E6", "/gg02.htm",
                                      "/gg.htm", "/lx.htm"};

QString Line(const SkinWindow* window, std::string_view name) {
    const auto* label = window->findChild<QLabel*>(testing::ObjectName(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// How many of the window's pages show the notice that they will be loaded again.
int PagesWaiting(const SkinWindow* window) {
    int waiting = 0;
    for (const auto* view : window->findChildren<QWebEngineView*>()) {
        const auto* recovery = view->findChild<PageRecovery*>();
        waiting += recovery && !recovery->notice()->isHidden();  // shown, in view or not
    }
    return waiting;
}

std::set<std::string> PagesRequested(const site::SiteServer& site) {
    std::set<std::string> pages;
    for (const site::RequestRecord& request : site.Requests())
        if (kPages.contains(request.target)) pages.insert(request.target);
    return pages;
}

struct Case {
    const char* name;
    bool signalled;  // the network is reported back when the site returns
    int deadlineMs;  // for everything to arrive once the site is back
};

class SiteBackTest : public ::testing::TestWithParam<Case> {};

TEST_P(SiteBackTest, PagesLinesAndCountArriveWithoutARestart) {
    const Case& c = GetParam();
    NetworkReachability reachability;
    reachability.report(false);
    testing::TestQtUiHost host(&Dispatch);
    if (c.signalled) {
        // As the program connects them.
        QObject::connect(&reachability, &NetworkReachability::becameReachable, &host,
                         &QtUiHost::retryWaitingReads);
        QObject::connect(&reachability, &NetworkReachability::becameReachable, &host.webRoom(),
                         &WebRoom::reloadWaitingPages);
    }
    host.LoadWindow(MainWindowDefinition());
    const SkinWindow* window = host.window(WindowId::Main);
    ASSERT_NE(window, nullptr);

    // Down: every page waits to be loaded again, the lines are empty and nobody is counted.
    ASSERT_TRUE(WaitUntil([&] {
        return PagesWaiting(window) == 5 &&
               Line(window, main_window::kCountLabel) == QStringLiteral("0人与您同在");
    })) << PagesWaiting(window)
        << " pages waiting, count " << Line(window, main_window::kCountLabel).toStdString();
    EXPECT_EQ(Line(window, main_window::kNoticeLabel), QString());
    EXPECT_EQ(Line(window, main_window::kTitleLabel), QString());

    site::SiteServer site("127.0.0.1", kTestSitePort);
    ASSERT_TRUE(site.Start()) << "port " << kTestSitePort << " is taken";
    if (c.signalled) reachability.report(true);

    const QString notice = QString::fromUtf8(site::kNoticeUtf8);
    const QString title = QString::fromUtf8(site::kTitleUtf8);
    const QString count =
        QString::number(site::kCounterStart[0] + 1) + QStringLiteral("人与您同在");
    const bool back = WaitUntil(
        [&] {
            return PagesWaiting(window) == 0 && PagesRequested(site) == kPages &&
                   Line(window, main_window::kNoticeLabel) == notice &&
                   Line(window, main_window::kTitleLabel) == title &&
                   Line(window, main_window::kCountLabel) == count;
        },
        c.deadlineMs);
    EXPECT_TRUE(back) << PagesWaiting(window) << " pages waiting, " << PagesRequested(site).size()
                      << " pages requested; lines: "
                      << Line(window, main_window::kNoticeLabel).toStdString() << " / "
                      << Line(window, main_window::kTitleLabel).toStdString() << " / "
                      << Line(window, main_window::kCountLabel).toStdString();

    // Back and loaded: nothing is loaded again, whatever the network says.
    site.ClearRequests();
    reachability.report(false);
    reachability.report(true);
    WaitUntil([] { return false; }, 3000);  // runs the events for longer than the first delay
    EXPECT_EQ(PagesRequested(site), std::set<std::string>());
    EXPECT_EQ(site.Hits(1), site::kCounterStart[0] + 1);
    ASSERT_TRUE(host.testProcess().WaitForWorkers(std::chrono::milliseconds(15000)));
}

INSTANTIATE_TEST_SUITE_P(Portal, SiteBackTest,
                         ::testing::Values(Case{"NetworkSignalled", true, 20000},
                                           Case{"DelaysAlone", false, 60000}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace quorin
