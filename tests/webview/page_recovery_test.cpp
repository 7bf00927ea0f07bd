// SPDX-License-Identifier: MIT
// A page whose load failed for want of a network loads again by itself, in place; nothing else
// is ever reloaded.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <chrono>
#include <memory>
#include <optional>

#include "app/page_texts.h"
#include "platform/desktop/network_reachability.h"
#include "platform/qt/retry_timer.h"
#include "platform/web/page_lifecycle.h"
#include "platform/web/page_recovery.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"
#include "tests/support/gui_testing.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using site::Fault;
using site::SiteServer;
using testing::WaitUntil;
using Info = QWebEngineLoadingInfo;

TEST(IsNetworkFailure, OnlyFailuresThatMayPassAreRetried) {
    struct Case {
        const char* name;
        Info::ErrorDomain domain;
        int code;
        bool retried;
    };
    const Case cases[] = {
        {"connection refused", Info::ConnectionErrorDomain, -102, true},
        {"connection reset", Info::ConnectionErrorDomain, -101, true},
        {"connection timed out", Info::ConnectionErrorDomain, -118, true},
        {"name not resolved", Info::ConnectionErrorDomain, -105, true},
        {"address unreachable", Info::ConnectionErrorDomain, -109, true},
        {"internet disconnected", Info::ConnectionErrorDomain, -106, true},
        {"timed out", Info::InternalErrorDomain, -7, true},
        {"network changed", Info::InternalErrorDomain, -21, true},
        {"empty response", Info::HttpErrorDomain, -324, true},
        {"dns server failed", Info::DnsErrorDomain, -802, true},
        {"status 500", Info::HttpStatusCodeDomain, 500, true},
        {"status 503", Info::HttpStatusCodeDomain, 503, true},
        {"status 404", Info::HttpStatusCodeDomain, 404, false},
        {"status 403", Info::HttpStatusCodeDomain, 403, false},
        {"aborted by the user", Info::InternalErrorDomain, -3, false},
        {"unknown scheme", Info::InternalErrorDomain, -302, false},
        {"bad certificate", Info::CertificateErrorDomain, -202, false},
        {"too many redirects", Info::HttpErrorDomain, -310, false},
        {"blocked by the client", Info::InternalErrorDomain, -20, false},
        {"no error", Info::NoErrorDomain, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNetworkFailure(c.domain, c.code), c.retried) << c.name;
}

TEST(RetryDelay, StartsShortDoublesAndStopsAtAMinute) {
    const std::pair<int, std::chrono::milliseconds> cases[] = {
        {1, 2s}, {2, 4s}, {3, 8s}, {4, 16s}, {5, 32s}, {6, 60s}, {7, 60s}, {100, 60s},
    };
    for (const auto& [attempt, delay] : cases)
        EXPECT_EQ(RetryDelay(attempt).count(), std::chrono::milliseconds(delay).count())
            << "attempt " << attempt;
}

// One portal web view with its recovery, shown in a window of its own.
class PageRecoveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        holder.resize(640, 440);
        view = room.makeView(&holder);
        view->setGeometry(0, 0, 640, 440);
        recovery = new PageRecovery(view, PageWordsOf(WebPageTexts()));
        // As the program's web room does when the network is back.
        QObject::connect(&reachability, &NetworkReachability::becameReachable, recovery,
                         &PageRecovery::retryNow);
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, view,
                         [this](const Info& info) {
                             if (!info.isErrorPage()) statuses.push_back(info.status());
                         });
        holder.show();
        reachability.report(false);
    }

    void StartSite(SiteServer& server) { ASSERT_TRUE(server.Start()); }

    QUrl Page(const SiteServer& server, const char* target) const {
        return QUrl(QString::fromStdString(server.BaseUrl()) + QString::fromLatin1(target));
    }

    int Requests(const SiteServer& server, const std::string& target) const {
        int n = 0;
        for (const site::RequestRecord& request : server.Requests()) n += request.target == target;
        return n;
    }

    bool Ended(Info::LoadStatus status) const {
        return !statuses.empty() && statuses.back() == status;
    }
    bool NoticeShown() const { return recovery->notice()->isVisible(); }
    QString NoticeText() const {
        const auto* label = recovery->notice()->findChild<QLabel*>();
        return label ? label->text() : QString();
    }

    // Outlive the view.
    WebProfile profile{WebProfileFolders::None()};
    WebRoom room{profile, SiteHostsOf(MainWindowDefinition()), WebPageTexts()};
    QWidget holder;
    NetworkReachability reachability;
    PortalWebView* view = nullptr;
    PageRecovery* recovery = nullptr;
    std::vector<Info::LoadStatus> statuses;
};

// A 5xx answer is retried until the page loads; a 404 is the site's answer and stays. The page
// comes back when the network is signalled, in place: same address, same history.
TEST_F(PageRecoveryTest, OnlyALoadThatFailedForWantOfANetworkIsRetried) {
    struct Case {
        const char* name;
        Fault fault;
        bool retried;
    };
    for (const Case& c : {Case{"server error", Fault::ServerError, true},
                          Case{"not found", Fault::NotFound, false}}) {
        SCOPED_TRACE(c.name);
        SiteServer server;
        server.SetAllFaults(c.fault);
        ASSERT_NO_FATAL_FAILURE(StartSite(server));
        statuses.clear();
        const QUrl page = Page(server, "/gg.htm");
        view->load(page);
        ASSERT_TRUE(WaitUntil(
            [&] { return Ended(Info::LoadFailedStatus) || Ended(Info::LoadSucceededStatus); }));
        EXPECT_EQ(NoticeShown(), c.retried);
        const int entries = view->history()->count();
        server.SetAllFaults(Fault::None);
        reachability.report(false);
        reachability.report(true);
        if (c.retried) {
            EXPECT_TRUE(WaitUntil([&] { return Ended(Info::LoadSucceededStatus); }, 20000));
            EXPECT_FALSE(NoticeShown());
            EXPECT_EQ(Requests(server, "/gg.htm"), 2);
        } else {
            // Longer than the first delay: nothing comes.
            QTest::qWait(3000);
            EXPECT_EQ(Requests(server, "/gg.htm"), 1);
        }
        EXPECT_EQ(view->url(), page);
        EXPECT_EQ(view->history()->count(), entries);
    }
}

// With no reachability signal (no backend on this machine) the delay alone brings the page back
// once its site listens again; meanwhile the notice says when, in Chinese.
TEST_F(PageRecoveryTest, RefusedPageComesBackAfterItsDelay) {
    int port = 0;
    {
        SiteServer probe;
        ASSERT_NO_FATAL_FAILURE(StartSite(probe));
        port = probe.Port();
    }
    const QUrl page(QStringLiteral("http://127.0.0.1:%1/lx.htm").arg(port));
    view->load(page);
    ASSERT_TRUE(WaitUntil([&] { return NoticeShown(); }));
    EXPECT_TRUE(NoticeText().contains(QStringLiteral("秒后自动重试")))
        << NoticeText().toStdString();
    EXPECT_NE(recovery->notice()->findChild<QPushButton*>(
                  QString::fromLatin1(PageRecovery::kRetryNowName)),
              nullptr);
    SiteServer server("127.0.0.1", port);
    ASSERT_NO_FATAL_FAILURE(StartSite(server));
    EXPECT_TRUE(WaitUntil([&] { return Ended(Info::LoadSucceededStatus); }, 30000));
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(view->url(), page);
    EXPECT_EQ(Requests(server, "/lx.htm"), 1);
}

// The notice's button loads the page at once.
TEST_F(PageRecoveryTest, RetryNowLoadsAtOnce) {
    SiteServer server;
    server.SetAllFaults(Fault::ServerError);
    ASSERT_NO_FATAL_FAILURE(StartSite(server));
    view->load(Page(server, "/gg.htm"));
    ASSERT_TRUE(WaitUntil([&] { return NoticeShown(); }));
    server.SetAllFaults(Fault::None);
    auto* button = recovery->notice()->findChild<QPushButton*>(
        QString::fromLatin1(PageRecovery::kRetryNowName));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(NoticeText(), QStringLiteral("正在重新连接……"));
    EXPECT_TRUE(WaitUntil([&] { return Ended(Info::LoadSucceededStatus); }));
    EXPECT_FALSE(NoticeShown());
}

// A page out of view is frozen while it waits (nothing of it runs), and still comes back
// when the network does.
TEST_F(PageRecoveryTest, FrozenPageOutOfViewComesBack) {
    SiteServer server;
    server.SetAllFaults(Fault::ServerError);
    ASSERT_NO_FATAL_FAILURE(StartSite(server));
    view->hide();
    view->load(Page(server, "/gg.htm"));
    ASSERT_TRUE(WaitUntil([&] { return Ended(Info::LoadFailedStatus); }));
    ASSERT_TRUE(WaitUntil(
        [&] { return view->page()->lifecycleState() == QWebEnginePage::LifecycleState::Frozen; },
        static_cast<int>(PageLifecycle::kFreezeAfter.count()) + 10000));
    // The first tries (after 2 s, 4 s, ...) may have come and failed meanwhile.
    const int failed = Requests(server, "/gg.htm");
    server.SetAllFaults(Fault::None);
    reachability.report(false);
    reachability.report(true);
    EXPECT_TRUE(WaitUntil([&] { return Ended(Info::LoadSucceededStatus); }, 20000));
    EXPECT_GT(Requests(server, "/gg.htm"), failed);
    EXPECT_FALSE(recovery->notice()->isVisibleTo(&holder));
}

// A page that loaded stays as it is, whatever the network does.
TEST_F(PageRecoveryTest, LoadedPageIsNeverReloaded) {
    SiteServer server;
    ASSERT_NO_FATAL_FAILURE(StartSite(server));
    view->load(Page(server, "/gg.htm"));
    ASSERT_TRUE(WaitUntil([&] { return Ended(Info::LoadSucceededStatus); }));
    reachability.report(false);
    reachability.report(true);
    QTest::qWait(3000);
    EXPECT_EQ(Requests(server, "/gg.htm"), 1);
    EXPECT_FALSE(NoticeShown());
}

// A failed page the user leaves for another is not pulled back when its site returns.
TEST_F(PageRecoveryTest, PageNavigatedElsewhereStaysThere) {
    SiteServer failing;
    failing.SetAllFaults(Fault::ServerError);
    ASSERT_NO_FATAL_FAILURE(StartSite(failing));
    SiteServer other;
    ASSERT_NO_FATAL_FAILURE(StartSite(other));
    view->load(Page(failing, "/gg.htm"));
    ASSERT_TRUE(WaitUntil([&] { return NoticeShown(); }));
    const QUrl elsewhere = Page(other, "/lx.htm");
    view->load(elsewhere);
    ASSERT_TRUE(WaitUntil([&] { return Ended(Info::LoadSucceededStatus); }));
    EXPECT_FALSE(NoticeShown());
    failing.SetAllFaults(Fault::None);
    reachability.report(true);
    QTest::qWait(3000);  // longer than the first delay
    EXPECT_EQ(view->url(), elsewhere);
    EXPECT_EQ(Requests(failing, "/gg.htm"), 1);
}

}  // namespace
}  // namespace quorin
