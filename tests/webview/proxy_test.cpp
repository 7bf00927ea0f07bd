// SPDX-License-Identifier: MIT
// The pages and the reads of the notice, title and count go through the same proxy: the one Qt's
// network configuration names, from which the web engine takes the pages' proxy. Behind a proxy
// the network requires, the status strip must not stay empty while the pages load, nor take
// another way than they do. A program of its own, each way of naming the proxy in a run of its
// own: the web engine reads the proxy once, when it starts, and so may Qt's system
// configuration (libproxy), at its first question.
#include <gtest/gtest.h>
#include <httplib.h>
#include <QList>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/qt_proxy.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/web_room.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_host.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProxyPage = "<!doctype html><title>through the proxy</title>";

// A proxy stand-in: answers every request itself, with a page titled after the way it came,
// and keeps the targets asked for. A request sent through a proxy names the whole URL, one sent
// straight to the stand-in only its path.
class ProxyStandIn {
  public:
    ProxyStandIn() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock(mutex_);
                asked_.push_back(request.target);
            }
            response.set_content(kProxyPage, "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(10ms);
    }
    ~ProxyStandIn() {
        server_.stop();
        listener_.join();
    }
    int port() const { return port_; }
    bool asked(const std::string& target) {
        const std::lock_guard lock(mutex_);
        return std::find(asked_.begin(), asked_.end(), target) != asked_.end();
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
    std::mutex mutex_;
    std::vector<std::string> asked_;
};

// The variable the proxy is named in. libcurl left to itself reads only the lower-case
// http_proxy for an http address (the upper-case one may come from a CGI request's Proxy
// header); Qt, through libproxy, and the web engine read either, so with HTTP_PROXY the status
// strip would read the site directly while the pages went through the proxy.
class ThroughTheProxy : public ::testing::TestWithParam<const char*> {};

TEST_P(ThroughTheProxy, PagesAndReadsBothGoThroughIt) {
    // Each row must have the process to itself (ctest runs every test alone): the web engine
    // and libproxy keep the environment they read first.
    static bool engineStarted = false;
    if (engineStarted) GTEST_SKIP() << "run one row per process, as ctest does";
    engineStarted = true;

    ProxyStandIn proxy;
    ASSERT_GT(proxy.port(), 0);
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    // Before the engine starts (with the first page, below) and before Qt is first asked.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unsetenv(name);
    setenv(GetParam(), proxyUrl.c_str(), 1);
    setenv("no_proxy", "direct.quorin.invalid", 1);
    // libproxy 0.5 (Debian 13's) takes a network without a route out, as the test lanes' is, for
    // no network at all and then names no proxy for any address; GLib's plain network monitor
    // counts the network as there, as it is on a machine with a route out.
    setenv("GIO_USE_NETWORK_MONITOR", "base", 1);

    testing::TestQtUiHost host(+[](UiHost&, WindowId, std::string_view, Event) { return false; });

    // A host that no name server knows: only through the proxy is there a page.
    const std::string page = "http://tv.quorin.invalid/LIve.Asp";
    QWidget window;
    window.resize(400, 300);
    PortalWebView* view = host.webRoom().makeView(&window);
    view->resize(400, 300);
    window.show();
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->load(QUrl(QString::fromStdString(page)));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.first().at(0).toBool());
    EXPECT_EQ(view->title(), QStringLiteral("through the proxy"));
    EXPECT_TRUE(proxy.asked(page));

    // The reads, made from a worker as the portal makes them.
    struct Read {
        const char* name;
        std::string url;
        Bytes body;
        bool answered;
        std::string seenAs;  // the target the stand-in got; empty: none
    };
    const std::string notice = "http://tv.quorin.invalid/go.txt";
    const std::string beside = proxyUrl + "/go.txt";
    const Read reads[] = {
        {"a host of the site", notice, kProxyPage, true, notice},
        // Straight, so its name is not found: nothing comes, and the read is tried again later.
        {"a host no_proxy names", "http://direct.quorin.invalid/go.txt", "", false, ""},
        {"the machine itself", beside, kProxyPage, true, "/go.txt"},
    };
    struct Got {
        Bytes body;
        bool answered;
    };
    std::vector<Got> got;
    std::thread worker([&] {
        for (const Read& each : reads) {
            Bytes body = host.HttpReadFile(Text(each.url.c_str()));
            got.push_back({std::move(body), host.LastReadAnswered()});
        }
    });
    worker.join();
    ASSERT_EQ(got.size(), std::size(reads));
    for (std::size_t i = 0; i < std::size(reads); ++i) {
        const Read& each = reads[i];
        EXPECT_EQ(got[i].body, each.body) << each.name;
        EXPECT_EQ(got[i].answered, each.answered) << each.name;
        EXPECT_EQ(proxy.asked(each.url), each.seenAs == each.url) << each.name;
        if (!each.seenAs.empty()) {
            EXPECT_TRUE(proxy.asked(each.seenAs)) << each.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Named, ThroughTheProxy, ::testing::Values("http_proxy", "HTTP_PROXY"),
                         [](const ::testing::TestParamInfo<const char*>& variable) {
                             return std::string(variable.param);
                         });

// Qt's answers as libcurl is given them: the first it can go through, in Qt's order.
TEST(CurlProxyNameTest, TakesTheFirstAnswerLibcurlCanGoThrough) {
    const QString host = QStringLiteral("proxy.example");
    QNetworkProxy givenAddresses(QNetworkProxy::Socks5Proxy, host, 1080);
    givenAddresses.setCapabilities(QNetworkProxy::TunnelingCapability);
    struct Case {
        const char* name;
        QList<QNetworkProxy> answers;
        std::string curl;
    };
    const Case cases[] = {
        {"no answer", {}, ""},
        {"no proxy", {QNetworkProxy(QNetworkProxy::NoProxy)}, ""},
        {"the default, in an application-wide answer", {QNetworkProxy()}, ""},
        {"an HTTP proxy",
         {QNetworkProxy(QNetworkProxy::HttpProxy, host, 3128)},
         "http://proxy.example:3128"},
        {"an HTTP caching proxy",
         {QNetworkProxy(QNetworkProxy::HttpCachingProxy, host, 3128)},
         "http://proxy.example:3128"},
        {"a SOCKS5 proxy that looks the names up",
         {QNetworkProxy(QNetworkProxy::Socks5Proxy, host, 1080)},
         "socks5h://proxy.example:1080"},
        {"a SOCKS5 proxy given addresses", {givenAddresses}, "socks5://proxy.example:1080"},
        {"a user and a password",
         {QNetworkProxy(QNetworkProxy::HttpProxy, host, 3128, QStringLiteral("ann"),
                        QStringLiteral("p@ss word"))},
         "http://ann:p%40ss%20word@proxy.example:3128"},
        {"an IPv6 address",
         {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("2001:db8::1"), 3128)},
         "http://[2001:db8::1]:3128"},
        {"no port named", {QNetworkProxy(QNetworkProxy::HttpProxy, host)}, "http://proxy.example"},
        {"an FTP proxy, then an HTTP one",
         {QNetworkProxy(QNetworkProxy::FtpCachingProxy, host, 2121),
          QNetworkProxy(QNetworkProxy::HttpProxy, host, 3128)},
         "http://proxy.example:3128"},
        {"a proxy without a host, then a SOCKS5 one",
         {QNetworkProxy(QNetworkProxy::HttpProxy, QString(), 3128),
          QNetworkProxy(QNetworkProxy::Socks5Proxy, host, 1080)},
         "socks5h://proxy.example:1080"},
        {"no proxy before a proxy",
         {QNetworkProxy(QNetworkProxy::NoProxy),
          QNetworkProxy(QNetworkProxy::HttpProxy, host, 3128)},
         ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CurlProxyName(c.answers), c.curl) << c.name;
}

}  // namespace
}  // namespace quorin
