// SPDX-License-Identifier: MIT
// The portal's main window with its real creation handler and count worker, against the site
// stand-in answering, down, or misbehaving. Each case checks what the notice, title and count
// lines show, that the window is up, and that opening it stayed bounded in time and memory.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_get.h"
#include "platform/qt/gbk.h"
#include "platform/qt/qt_ui_host.h"
#include "tests/support/gui_testing.h"
#include "tests/support/http_body.h"
#include "tests/support/test_host.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using testing::HttpGetBody;

using namespace std::chrono_literals;
using site::Fault;
using site::SiteServer;
using testing::kTestSitePort;
using testing::WaitUntil;

// Opening the window makes two reads on this thread and the worker three more, each cut off
// after 2 s. These ceilings are far above that: they catch a read that never ends, nothing
// finer.
constexpr qint64 kOpenCeilingMs = 15000;
constexpr int kWorkerDeadlineMs = 15000;
// A read that ignored the 1 MiB cap would hold a good part of the 1 GiB body at its peak.
constexpr long kPeakGrowthCeilingKiB = 200 * 1024;

const std::string kPort = std::to_string(kTestSitePort);
const std::string kNoticeKey = "/go.txt";
const std::string kTitleKey = "/bt.txt";
const std::string kShownCounterKey = "/count/count.asp?id=1";

// What the site shows when it is left alone. Counter 1's first page shows its start value
// plus one, and only the worker requests it.
const std::string kNotice(site::kNoticeUtf8);
const std::string kTitle(site::kTitleUtf8);
const std::string kCount = std::to_string(site::kCounterStart[0] + 1) + "人与您同在";
const std::string kNoCount = "0人与您同在";

const QString kNoticeLabel = testing::ObjectName(main_window::kNoticeLabel);
const QString kTitleLabel = testing::ObjectName(main_window::kTitleLabel);
const QString kCountLabel = testing::ObjectName(main_window::kCountLabel);

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts a new peak-memory window: the peak (VmHWM) is set back to what is resident now.
// Returns the base to measure the peak against: the resident size, or the old peak where the
// kernel does not allow the reset. A buffer freed again before the check would not show in
// the resident size afterwards, so the peak is what is compared.
long StartPeakWindow() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    return clear ? StatusKiB("VmRSS") : StatusKiB("VmHWM");
}

// The page a counter script answers with, its value right after the first "none>".
std::string CounterPage(const std::string& value) {
    return "document.write('<span style=display:none>" + value + "</span>');\r\n";
}

// A loopback port that listens and never accepts: a client that connected to it leaves a
// pending connection behind, so it shows whether anything was sent there.
class Trap {
  public:
    Trap() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~Trap() {
        if (fd_ >= 0) close(fd_);
    }
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;

    int Port() const { return port_; }
    bool Contacted() const {
        pollfd pending{fd_, POLLIN, 0};
        return poll(&pending, 1, 0) > 0;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// The Qt host, noting the calls to SetControlText for the count that come from another thread
// than the one that made it (the count worker's). `afterWorkerCall` runs on that thread once
// the real call has returned; the count of such calls goes up after it, when the worker no
// longer touches the host.
class ObservedHost final : public testing::TestQtUiHost {
  public:
    explicit ObservedHost(Dispatcher dispatch) : TestQtUiHost(dispatch) {}

    void SetControlText(WindowId window, std::string_view control, const Text& text) override {
        const bool fromWorker = std::this_thread::get_id() != uiThread_;
        QtUiHost::SetControlText(window, control, text);
        if (!fromWorker || FromGbk(control) != kCountLabel) return;
        if (afterWorkerCall) afterWorkerCall();
        workerCalls_.fetch_add(1);
    }

    int WorkerCalls() const { return workerCalls_.load(); }

    std::function<void()> afterWorkerCall;  // set before the window opens

  private:
    const std::thread::id uiThread_ = std::this_thread::get_id();
    std::atomic<int> workerCalls_ = 0;
};

// Configures the site for a case; the second argument is the port of a Trap.
using Configure = std::function<void(SiteServer&, int trapPort)>;

Configure Untouched() {
    return [](SiteServer&, int) {};
}
Configure Serve(const std::string& key, std::string bytes) {
    return [key, bytes](SiteServer& site, int) { site.SetBody(key, bytes); };
}
Configure Break(const std::string& key, Fault fault, std::string argument = {}) {
    return [key, fault, argument](SiteServer& site, int) { site.SetFault(key, fault, argument); };
}
Configure Both(Configure first, Configure second) {
    return [first, second](SiteServer& site, int trap) {
        first(site, trap);
        second(site, trap);
    };
}
Configure ShownCounter(const std::string& value) {
    return Serve(kShownCounterKey, CounterPage(value));
}

// The window with the real program's dispatch on the test site. The count worker holds the
// host, so TearDown waits for it to finish before the host goes.
class PortalFixture : public ::testing::Test {
  protected:
    // Starts the site on the test port configured for the case; none at all for an empty
    // Configure, so the port refuses connections.
    void StartSite(const Configure& configure) {
        if (!configure) return;
        site_.emplace("127.0.0.1", kTestSitePort);
        configure(*site_, trap_.Port());
        ASSERT_TRUE(site_->Start()) << "port " << kTestSitePort << " is taken";
    }

    void OpenPortal() {
        peakBaseKiB_ = StartPeakWindow();
        clock_.start();
        host_->LoadWindow(MainWindowDefinition());
        openMs_ = clock_.elapsed();
        window_ = host_->window(WindowId::Main);
    }

    // Waits (deadline'd) until the worker's count has reached the label; false if it never came.
    bool WaitForCountWorker() {
        if (!WaitUntil([&] { return host_->WorkerCalls() > 0; }, kWorkerDeadlineMs)) return false;
        QCoreApplication::processEvents();  // delivers the change the worker queued
        countMs_ = clock_.elapsed();
        return true;
    }

    long PeakGrowthKiB() const { return StatusKiB("VmHWM") - peakBaseKiB_; }

    std::string LabelText(const QString& name) const {
        const auto* label = window_ ? window_->findChild<QLabel*>(name) : nullptr;
        return label ? label->text().toStdString() : "<no label " + name.toStdString() + ">";
    }

    void TearDown() override {
        if (!host_->testProcess().WaitForWorkers(std::chrono::milliseconds(kWorkerDeadlineMs)))
            ADD_FAILURE() << "the count worker is still running " << kWorkerDeadlineMs
                          << " ms after the test";
        // Its reads are bounded, so it ends; it calls into ObservedHost, which must outlive it.
        host_->testProcess().JoinWorkers();
        host_.reset();
        site_.reset();
    }

    Trap trap_;
    std::optional<SiteServer> site_;
    std::unique_ptr<ObservedHost> host_ = std::make_unique<ObservedHost>(&Dispatch);
    SkinWindow* window_ = nullptr;
    QElapsedTimer clock_;
    qint64 openMs_ = -1;
    qint64 countMs_ = -1;
    long peakBaseKiB_ = 0;
};

struct SiteCase {
    const char* name;
    Configure site;  // empty: no site, the port refuses connections
    std::string notice;
    std::string title;
    std::string count;
    const char* neverRequested = nullptr;  // a target the site must not see
    bool trapUntouched = false;            // nothing may connect to the Trap
};

void PrintTo(const SiteCase& c, std::ostream* out) {
    *out << c.name;
}

// Each row: what the site does, then what the notice, title and count lines must show. Served
// bytes are GBK written out byte by byte; expected texts are UTF-8, as a person reads them.
// Without a configuration no site runs at all.
std::vector<SiteCase> SiteCases() {
    const std::string image = "http://127.0.0.1:" + kPort + "/x.png";
    return {
        // The site answers.
        {"GbkTexts",
         Both(Serve(kNoticeKey,
                    "\xB9\xAB\xB8\xE6\xA3\xBA\xBD\xF1\xCD\xED\xB0\xCB\xB5\xE3\xD6\xB1\xB2\xA5"),
              Serve(kTitleKey,
                    "Quorin\xCD\xF8\xC2\xE7\xB5\xE7\xCA\xD3"
                    "4 \xA1\xAA \xB8\xDF\xC7\xE5\xD6\xB1\xB2\xA5")),
         "公告：今晚八点直播", "Quorin网络电视4 — 高清直播", kCount},
        {"NoticeEndsAtItsZeroByte", Serve(kNoticeKey, std::string("\xB9\xAB\xB8\xE6\0\xCE\xB2", 7)),
         "公告", kTitle, kCount},
        {"MarkupAndScriptShownAsText",
         Both(Serve(kNoticeKey, "<b>\xB4\xD6\xCC\xE5</b><img src=" + image + ">"),
              Serve(kTitleKey, "<script>alert(1)</script>")),
         "<b>粗体</b><img src=" + image + ">", "<script>alert(1)</script>", kCount, "/x.png"},
        {"TitleKeepsItsLineBreak",
         Serve(kTitleKey,
               "Quorin\xCD\xF8\xC2\xE7\xB5\xE7\xCA\xD3"
               "4\r\n"),
         kNotice, "Quorin网络电视4\r\n", kCount},
        {"CounterWithLeadingZeros", ShownCounter("0042"), kNotice, kTitle, "42人与您同在"},
        {"OnlyShownCounterNotFound", Break(kShownCounterKey, Fault::NotFound), kNotice, kTitle,
         kNoCount},
        {"OtherCountersNotFound",
         Both(Break("/count/count.asp?id=2", Fault::NotFound),
              Break("/count/count.asp?id=3", Fault::NotFound)),
         kNotice, kTitle, kCount},

        // The site is down or misbehaves.
        {"SiteRefusingConnections", {}, "", "", kNoCount},
        {"NoticeHangs", Break(kNoticeKey, Fault::Hang), "", kTitle, kCount},
        {"TitleHangs", Break(kTitleKey, Fault::Hang), kNotice, "", kCount},
        {"ShownCounterHangs", Break(kShownCounterKey, Fault::Hang), kNotice, kTitle, kNoCount},
        {"NoticeDrips", Break(kNoticeKey, Fault::Drip), "", kTitle, kCount},
        {"TitleResetMidBody", Break(kTitleKey, Fault::Reset), kNotice, "", kCount},
        {"ShownCounterResetMidBody", Break(kShownCounterKey, Fault::Reset), kNotice, kTitle,
         kNoCount},
        {"NoticeOfOneGiB", Break(kNoticeKey, Fault::Huge), "", kTitle, kCount},
        {"ShownCounterOfOneGiB", Break(kShownCounterKey, Fault::Huge), kNotice, kTitle, kNoCount},
        {"InvalidTrailByteAndFF",
         Both(Serve(kNoticeKey, "\xC7\xB0\x81\x0A\xBA\xF3"), Serve(kTitleKey, "A\xFF-")),
         "前\uFFFD\n后", "A\uFFFD-", kCount},
        {"LoneLeadByteAtTheEnd",
         Both(Serve(kNoticeKey, "\xB9\xAB\xB8\xE6\x81"), Serve(kTitleKey, "\x81")), "公告\uFFFD",
         "\uFFFD", kCount},
        {"ZeroBytesFirst",
         Both(Serve(kTitleKey, std::string("\0\xB1\xEA\xCC\xE2", 5)),
              Serve(kShownCounterKey, std::string(1, '\0') + CounterPage("77"))),
         kNotice, "", kNoCount},
        {"NoticeRedirectLoop", Break(kNoticeKey, Fault::RedirectLoop), "", kTitle, kCount},
        {"NoticeRedirectToLocalFile", Break(kNoticeKey, Fault::RedirectTo, "file:///etc/passwd"),
         "", kTitle, kCount},
        {"TitleRedirectToFtp",
         [](SiteServer& site, int trap) {
             site.SetFault(kTitleKey, Fault::RedirectTo,
                           "ftp://127.0.0.1:" + std::to_string(trap) + "/bt.txt");
         },
         kNotice, "", kCount, nullptr, true},
        {"CounterWithPlusSign", ShownCounter("+12"), kNotice, kTitle, "12人与您同在"},
        {"CounterWithMinusSign", ShownCounter("-5"), kNotice, kTitle, "-5人与您同在"},
        {"CounterWithExponent", ShownCounter("1e3"), kNotice, kTitle, "1人与您同在"},
        {"CounterBeyond32Bits", ShownCounter("4294967296"), kNotice, kTitle,
         "2147483647人与您同在"},
        {"CounterOfLetters", ShownCounter("abc"), kNotice, kTitle, kNoCount},
        {"CounterMarkerTwice", ShownCounter("7</span><span style=display:none>9"), kNotice, kTitle,
         "7人与您同在"},
    };
}

class SiteCaseTest : public PortalFixture, public ::testing::WithParamInterface<SiteCase> {};

TEST_P(SiteCaseTest, LinesShownAndOpeningBounded) {
    const SiteCase& c = GetParam();
    if (c.trapUntouched) {
        ASSERT_GT(trap_.Port(), 0) << "no loopback port for the trap";
    }
    ASSERT_NO_FATAL_FAILURE(StartSite(c.site));
    OpenPortal();
    ASSERT_NE(window_, nullptr);
    const bool counted = WaitForCountWorker();
    const long growthKiB = PeakGrowthKiB();
    std::printf(
        "[ timing   ] %s: window opened in %lld ms, count shown after %lld ms, peak RSS +%ld MiB\n",
        c.name, static_cast<long long>(openMs_), static_cast<long long>(countMs_),
        growthKiB / 1024);

    EXPECT_TRUE(window_->isVisible());
    EXPECT_LT(openMs_, kOpenCeilingMs) << "LoadWindow took " << openMs_ << " ms";
    ASSERT_TRUE(counted) << "no count within " << kWorkerDeadlineMs << " ms";
    EXPECT_LT(growthKiB, kPeakGrowthCeilingKiB)
        << "peak RSS grew by " << growthKiB / 1024 << " MiB";

    EXPECT_EQ(LabelText(kNoticeLabel), c.notice);
    EXPECT_EQ(LabelText(kTitleLabel), c.title);
    EXPECT_EQ(LabelText(kCountLabel), c.count);
    for (const QString& name : {kNoticeLabel, kTitleLabel, kCountLabel}) {
        const auto* label = window_->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name.toStdString();
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name.toStdString();
    }
    if (c.neverRequested) {
        for (const site::RequestRecord& request : site_->Requests())
            EXPECT_NE(request.target, c.neverRequested);
    }
    if (c.trapUntouched) {
        EXPECT_FALSE(trap_.Contacted()) << "something connected to the redirect's target";
    }
}

std::string CaseName(const ::testing::TestParamInfo<SiteCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Site, SiteCaseTest, ::testing::ValuesIn(SiteCases()), CaseName);

// The worker sets the count from its own thread; the label changes only when the
// user-interface thread runs its events. The worker is held right after its call has returned
// while this thread, running no events, looks at the label.
TEST_F(PortalFixture, CountIsSetFromTheWorkerAndShownByTheUserInterfaceThread) {
    ASSERT_NO_FATAL_FAILURE(StartSite(Untouched()));
    auto called = std::make_shared<std::promise<void>>();
    auto looked = std::make_shared<std::promise<void>>();
    std::shared_future<void> lookedAt = looked->get_future().share();
    host_->afterWorkerCall = [called, lookedAt] {
        called->set_value();
        lookedAt.wait_for(std::chrono::milliseconds(kWorkerDeadlineMs));
    };
    // Lets the worker go on however the block below is left.
    struct Release {
        std::shared_ptr<std::promise<void>> promise;
        ~Release() { promise->set_value(); }
    };

    OpenPortal();
    {
        const Release release{looked};
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(called->get_future().wait_for(std::chrono::milliseconds(kWorkerDeadlineMs)),
                  std::future_status::ready)
            << "the worker never set the count";
        EXPECT_EQ(LabelText(kCountLabel), "透明标签") << "the label changed on the worker's thread";
    }
    EXPECT_TRUE(WaitUntil([&] { return LabelText(kCountLabel) == kCount; }, kWorkerDeadlineMs))
        << LabelText(kCountLabel);
}

// An address that never resolves (.invalid is reserved for that) gives nothing, within the
// read's bound rather than the resolver's own patience.
TEST(UnknownSiteHost, ReadGivesNothing) {
    QElapsedTimer clock;
    clock.start();
    const Bytes body = HttpGetBody(Text("http://nonexistent.invalid/go.txt"));
    const qint64 ms = clock.elapsed();
    std::printf("[ timing   ] unknown host: read ended after %lld ms\n",
                static_cast<long long>(ms));
    EXPECT_TRUE(body.empty()) << body;
    EXPECT_LT(ms, kOpenCeilingMs) << "the read took " << ms << " ms";
}

}  // namespace
}  // namespace quorin
