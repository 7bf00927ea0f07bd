// SPDX-License-Identifier: MIT
// The pages and the reads of the notice, title and count go through the proxy the environment
// names, both of them: behind a proxy the network requires, the status strip must not stay
// empty while the pages load. A program of its own: the web engine reads the proxy once, when
// it starts.
#include <gtest/gtest.h>
#include <httplib.h>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/page_texts.h"
#include "platform/http/http_get.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"
#include "tests/support/gui_testing.h"
#include "tests/support/http_body.h"

namespace quorin {
namespace {

using testing::HttpGetBody;

using namespace std::chrono_literals;

// A proxy stand-in: answers every request itself, with a page titled after what was asked,
// and keeps the addresses asked for.
class ProxyStandIn {
  public:
    ProxyStandIn() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock(mutex_);
                asked_.push_back(request.target);
            }
            response.set_content("<!doctype html><title>through the proxy</title>", "text/html");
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
    bool asked(const std::string& url) {
        const std::lock_guard lock(mutex_);
        return std::find(asked_.begin(), asked_.end(), url) != asked_.end();
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
    std::mutex mutex_;
    std::vector<std::string> asked_;
};

TEST(Proxy, PagesAndReadsBothGoThroughTheEnvironmentsProxy) {
    ProxyStandIn proxy;
    ASSERT_GT(proxy.port(), 0);
    // Before the engine starts: this program starts it below, with the first page.
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("all_proxy");

    // A host that no name server knows: only through the proxy is there a page.
    const std::string page = "http://tv.quorin.invalid/LIve.Asp";
    const std::string notice = "http://tv.quorin.invalid/go.txt";
    WebProfile profile(WebProfileFolders::None());
    WebRoom room(profile, SiteHostsOf(MainWindowDefinition()), WebPageTexts());
    QWidget window;
    window.resize(400, 300);
    PortalWebView* view = room.makeView(&window);
    view->resize(400, 300);
    window.show();
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->load(QUrl(QString::fromStdString(page)));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.first().at(0).toBool());
    EXPECT_EQ(view->title(), QStringLiteral("through the proxy"));
    EXPECT_TRUE(proxy.asked(page));

    EXPECT_EQ(HttpGetBody(Text(notice.c_str())), "<!doctype html><title>through the proxy</title>");
    EXPECT_TRUE(proxy.asked(notice));
}

}  // namespace
}  // namespace quorin
