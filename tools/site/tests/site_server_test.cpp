// SPDX-License-Identifier: MIT
// The site stand-in, checked from the outside with a plain httplib client (and a raw socket
// where the difference between a reset and a close matters).

#include "tools/site/site_server.h"
#include "tools/site/live_playlist.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quorin::site::Fault;
using quorin::site::SiteServer;
using Clock = std::chrono::steady_clock;

std::string FromBytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// "公告：欢迎收看Quorin网络电视！今晚八点直播精彩节目，敬请关注。" in GBK.
const std::string kNoticeGbk = FromBytes(
    {0xb9, 0xab, 0xb8, 0xe6, 0xa3, 0xba, 0xbb, 0xb6, 0xd3, 0xad, 0xca, 0xd5, 0xbf, 0xb4, 0x51, 0x75,
     0x6f, 0x72, 0x69, 0x6e, 0xcd, 0xf8, 0xc2, 0xe7, 0xb5, 0xe7, 0xca, 0xd3, 0xa3, 0xa1, 0xbd, 0xf1,
     0xcd, 0xed, 0xb0, 0xcb, 0xb5, 0xe3, 0xd6, 0xb1, 0xb2, 0xa5, 0xbe, 0xab, 0xb2, 0xca, 0xbd, 0xda,
     0xc4, 0xbf, 0xa3, 0xac, 0xbe, 0xb4, 0xc7, 0xeb, 0xb9, 0xd8, 0xd7, 0xa2, 0xa1, 0xa3});
// "Quorin网络电视4 — 高清直播，精彩不断" in GBK.
const std::string kTitleGbk =
    FromBytes({0x51, 0x75, 0x6f, 0x72, 0x69, 0x6e, 0xcd, 0xf8, 0xc2, 0xe7, 0xb5, 0xe7, 0xca,
               0xd3, 0x34, 0x20, 0xa1, 0xaa, 0x20, 0xb8, 0xdf, 0xc7, 0xe5, 0xd6, 0xb1, 0xb2,
               0xa5, 0xa3, 0xac, 0xbe, 0xab, 0xb2, 0xca, 0xb2, 0xbb, 0xb6, 0xcf});
// What the portal asks for: "/?" and 节目预告 in GBK, percent-encoded.
const std::string kGuideTarget = "/?%BD%DA%C4%BF%D4%A4%B8%E6";

std::unique_ptr<httplib::Client> ClientFor(const SiteServer& site, time_t readTimeoutSeconds = 5) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", site.Port());
    client->set_read_timeout(readTimeoutSeconds, 0);
    client->set_connection_timeout(2, 0);
    return client;
}

// The number right after the first "none>", as the portal reads it; -1 without the marker.
long CounterValue(const std::string& page) {
    const auto at = page.find("none>");
    if (at == std::string::npos) return -1;
    return std::strtol(page.c_str() + at + 5, nullptr, 10);
}

bool WaitForRequests(const SiteServer& site, std::size_t count) {
    const auto deadline = Clock::now() + 5s;
    while (site.Requests().size() < count) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

long long Milliseconds(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return -1;
}

TEST(SiteServer, TextFilesAreServedAsGbkBytesWithoutCompression) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    struct Case {
        const char* target;
        const std::string& expected;
    };
    for (const Case& c : {Case{"/go.txt", kNoticeGbk}, Case{"/bt.txt", kTitleGbk}}) {
        SCOPED_TRACE(c.target);
        auto client = ClientFor(site);
        client->set_decompress(false);
        const auto res = client->Get(c.target, {{"Accept-Encoding", "gzip, deflate, br"}});
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain");
        EXPECT_FALSE(res->has_header("Content-Encoding"));
        EXPECT_EQ(res->body, c.expected);
    }
}

TEST(SiteServer, PagesAreSelfContainedTitledUtf8Html) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    struct Case {
        std::string target;
        std::string title;
    };
    const std::vector<Case> cases = {
        {"/LIve.Asp", "<title>直播频道"}, {kGuideTarget, "<title>节目预告"},
        {"/", "<title>节目预告"},         {"/gg02.htm", "<title>赞助广告"},
        {"/gg.htm", "<title>最新公告"},   {"/lx.htm", "<title>联系我们"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto res = ClientFor(site)->Get(c.target);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(res->body.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(res->body.find(c.title), std::string::npos);
        // Nothing fetched from elsewhere, nothing that reloads the page; only the live page
        // has scripts and resources, its channel's.
        const bool live = c.target == "/LIve.Asp";
        for (const char* forbidden : {"<link", "url(", "@import", "refresh"})
            EXPECT_EQ(res->body.find(forbidden), std::string::npos) << forbidden;
        for (auto at = res->body.find("src="); at != std::string::npos;
             at = res->body.find("src=", at + 1))
            EXPECT_TRUE(live && res->body.compare(at, 11, "src=\"/live/") == 0)
                << res->body.substr(at, 40);
        EXPECT_EQ(res->body.find("<script") != std::string::npos, live);
    }
}

// The live page plays /live/channel.m3u8: an HLS playlist whose init segment and media
// segments are all served, as fragmented MP4, with the player script beside them.
TEST(SiteServer, LivePageChannelIsAPlaylistOfServedSegments) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    auto client = ClientFor(site);
    const auto page = client->Get("/LIve.Asp");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<video id=\"channel\" autoplay"), std::string::npos);
    EXPECT_EQ(page->body.find("muted"), std::string::npos);  // it starts with sound
    EXPECT_NE(page->body.find("data-playlist=\"/live/channel.m3u8\""), std::string::npos);
    EXPECT_NE(page->body.find("src=\"/live/live_player.js\""), std::string::npos);

    const auto player = client->Get("/live/live_player.js");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->status, 200);
    EXPECT_EQ(player->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_NE(player->body.find("MediaSource"), std::string::npos);

    const auto playlist = client->Get("/live/channel.m3u8");
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->status, 200);
    EXPECT_EQ(playlist->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
    // Box type of the first box of each file: an init segment opens with ftyp, a media
    // segment with styp or moof.
    const auto firstBox = [&](const std::string& name) -> std::string {
        const auto res = client->Get("/live/" + name);
        if (!res || res->status != 200 || res->get_header_value("Content-Type") != "video/mp4" ||
            res->body.size() < 8)
            return "not served: " + name;
        return res->body.substr(4, 4);
    };
    std::istringstream lines(playlist->body);
    std::string line;
    double seconds = 0;
    int segments = 0;
    bool init = false;
    while (std::getline(lines, line)) {
        if (line.rfind("#EXT-X-MAP:URI=\"", 0) == 0) {
            EXPECT_EQ(firstBox(line.substr(16, line.find('"', 16) - 16)), "ftyp");
            init = true;
        } else if (line.rfind("#EXTINF:", 0) == 0) {
            seconds += std::stod(line.substr(8));
        } else if (!line.empty() && line[0] != '#') {
            const std::string box = firstBox(line);
            EXPECT_TRUE(box == "styp" || box == "moof") << line << ": " << box;
            ++segments;
        }
    }
    EXPECT_TRUE(init);
    EXPECT_EQ(segments, 10);
    EXPECT_NEAR(seconds, 10.0, 0.05);
}

TEST(SiteServer, EachCounterCountsItsOwnRequests) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    auto client = ClientFor(site);
    const auto value = [&](int id) {
        const auto res = client->Get("/count/count.asp?id=" + std::to_string(id));
        return res && res->status == 200 ? CounterValue(res->body) : -2;
    };
    const long first = value(1);
    const long second = value(1);
    EXPECT_EQ(first, quorin::site::kCounterStart[0] + 1);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(site.Hits(1), second);

    EXPECT_EQ(value(2), quorin::site::kCounterStart[1] + 1);
    EXPECT_EQ(value(3), quorin::site::kCounterStart[2] + 1);
    EXPECT_EQ(site.Hits(1), second) << "other counters' requests moved counter 1";
    EXPECT_EQ(site.Hits(4), -1);
}

TEST(SiteServer, ConcurrentCounterRequestsEachGetTheirOwnValue) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::future<std::vector<long>>> runs;
    for (int t = 0; t < kThreads; ++t)
        runs.push_back(std::async(std::launch::async, [&site] {
            std::vector<long> seen;
            auto client = ClientFor(site);
            for (int i = 0; i < kEach; ++i) {
                const auto res = client->Get("/count/count.asp?id=3");
                seen.push_back(res ? CounterValue(res->body) : -2);
            }
            return seen;
        }));
    std::set<long> distinct;
    for (auto& run : runs)
        for (const long v : run.get()) distinct.insert(v);
    const int start = quorin::site::kCounterStart[2];
    EXPECT_EQ(distinct.size(), std::size_t{kThreads * kEach});
    EXPECT_EQ(*distinct.begin(), start + 1);
    EXPECT_EQ(*distinct.rbegin(), start + kThreads * kEach);
    EXPECT_EQ(site.Hits(3), start + kThreads * kEach);
}

TEST(SiteServer, RequestLogKeepsTheRawTargetAndHostHeader) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    auto client = ClientFor(site);
    const auto guide = client->Get(kGuideTarget, {{"Host", "tv.quorin.example:18797"},
                                                  {"Accept-Language", "zh-CN,zh;q=0.9"},
                                                  {"Cookie", "login=alice"}});
    ASSERT_TRUE(guide) << httplib::to_string(guide.error());
    const auto notice = client->Get("/go.txt");
    ASSERT_TRUE(notice) << httplib::to_string(notice.error());

    const auto log = site.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, kGuideTarget);
    EXPECT_EQ(log[0].host, "tv.quorin.example:18797");
    EXPECT_EQ(log[0].acceptLanguage, "zh-CN,zh;q=0.9");
    EXPECT_EQ(log[0].cookie, "login=alice");
    EXPECT_EQ(log[1].target, "/go.txt");
    EXPECT_EQ(log[1].host, "127.0.0.1:" + std::to_string(site.Port()));
    EXPECT_EQ(log[1].acceptLanguage, "");
    EXPECT_EQ(log[1].cookie, "");

    site.ClearRequests();
    EXPECT_TRUE(site.Requests().empty());
}

TEST(SiteServer, SetCookieIsSentWithEveryAnswerOnceSet) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    auto client = ClientFor(site);
    const auto before = client->Get("/LIve.Asp");
    ASSERT_TRUE(before) << httplib::to_string(before.error());
    EXPECT_FALSE(before->has_header("Set-Cookie"));

    site.SetCookie("login=alice; Max-Age=86400; Path=/");
    for (const char* target : {"/LIve.Asp", "/go.txt", "/count/count.asp?id=1", "/missing"}) {
        const auto res = client->Get(target);
        ASSERT_TRUE(res) << target << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->get_header_value("Set-Cookie"), "login=alice; Max-Age=86400; Path=/")
            << target;
    }
}

TEST(SiteServer, BodiesAndFaultsFollowTheKeyingRule) {
    const std::string guideTitle = "<title>节目预告";
    struct Case {
        const char* name;
        std::function<void(SiteServer&)> setup;
        std::string target;
        int status;
        std::string bodyPart;  // expected somewhere in the body
    };
    const std::vector<Case> cases = {
        {"a path key ignores the query", [](SiteServer& s) { s.SetBody("/go.txt", "plain"); },
         "/go.txt?x=1", 200, "plain"},
        {"a key with a query matches only that query",
         [](SiteServer& s) { s.SetBody("/?a", "only a"); }, "/?a", 200, "only a"},
        {"another query falls back to the path", [](SiteServer& s) { s.SetBody("/?a", "only a"); },
         "/?b", 200, guideTitle},
        {"paths are case-sensitive", nullptr, "/live.asp", 404, "404"},
        {"an unknown counter id is not a page", nullptr, "/count/count.asp?id=4", 404, "404"},
        {"a fault on one counter leaves another alone",
         [](SiteServer& s) { s.SetFault("/count/count.asp?id=2", Fault::NotFound); },
         "/count/count.asp?id=1", 200, "none>"},
        {"a fault on a counter key hits that counter",
         [](SiteServer& s) { s.SetFault("/count/count.asp?id=2", Fault::NotFound); },
         "/count/count.asp?id=2", 404, "404"},
        {"a key's None exempts it from the site-wide fault",
         [](SiteServer& s) {
             s.SetAllFaults(Fault::ServerError);
             s.SetFault("/bt.txt", Fault::None);
         },
         "/bt.txt", 200, kTitleGbk},
        {"the site-wide fault covers the other keys",
         [](SiteServer& s) {
             s.SetAllFaults(Fault::ServerError);
             s.SetFault("/bt.txt", Fault::None);
         },
         "/go.txt", 500, "500"},
        {"SetAllFaults drops per-key faults",
         [](SiteServer& s) {
             s.SetFault("/go.txt", Fault::NotFound);
             s.SetAllFaults(Fault::None);
         },
         "/go.txt", 200, kNoticeGbk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteServer site;
        ASSERT_TRUE(site.Start());
        if (c.setup) c.setup(site);
        const auto res = ClientFor(site)->Get(c.target);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status);
        EXPECT_NE(res->body.find(c.bodyPart), std::string::npos) << res->body;
    }
}

TEST(SiteServer, ACounterOverriddenBySetBodyStopsCounting) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    site.SetBody("/count/count.asp?id=1", "<b style=display:none>7</b>", "text/html");
    const auto res = ClientFor(site)->Get("/count/count.asp?id=1");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "<b style=display:none>7</b>");
    EXPECT_EQ(site.Hits(1), quorin::site::kCounterStart[0]);
}

// Reads a response over a raw socket until the connection ends; returns the bytes and sets
// `endErrno` to 0 for an orderly close or to the errno of the failed read.
std::string ReadRawResponse(int port, const std::string& target, int& endErrno) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string received;
    endErrno = -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            std::this_thread::sleep_for(
                300ms);  // let the data and the connection's end both arrive
            char buffer[4096];
            for (;;) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    received.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                endErrno = n == 0 ? 0 : errno;
                break;
            }
        }
    }
    close(fd);
    return received;
}

TEST(SiteServer, EachFaultModeDoesWhatItSays) {
    const std::string target = "/go.txt";
    struct Case {
        const char* name;
        Fault fault;
        std::string argument;
        std::function<void(SiteServer&)> check;
    };
    const std::vector<Case> cases = {
        {"None",
         Fault::None,
         {},
         [&](SiteServer& site) {
             const auto res = ClientFor(site)->Get(target);
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 200);
             EXPECT_EQ(res->body, kNoticeGbk);
         }},
        {"Hang",
         Fault::Hang,
         {},
         [&](SiteServer& site) {
             auto hung = std::async(std::launch::async, [&] {
                 const auto start = Clock::now();
                 const auto res = ClientFor(site, 1)->Get(target);
                 return std::make_pair(res.error(), Clock::now() - start);
             });
             ASSERT_TRUE(WaitForRequests(site, 1)) << "the hung request was never read";
             EXPECT_EQ(site.Requests()[0].target, target);
             const auto other = ClientFor(site)->Get("/bt.txt");
             ASSERT_TRUE(other) << "the server stopped answering while one request hung";
             EXPECT_EQ(other->body, kTitleGbk);
             const auto [error, waited] = hung.get();
             EXPECT_EQ(error, httplib::Error::Read);
             EXPECT_GE(Milliseconds(waited), 900);
         }},
        {"Drip",
         Fault::Drip,
         {},
         [&](SiteServer& site) {
             std::string contentLength;
             std::vector<std::pair<Clock::time_point, std::string>> pieces;
             const auto res = ClientFor(site)->Get(
                 target,
                 [&](const httplib::Response& r) {
                     contentLength = r.get_header_value("Content-Length");
                     return r.status == 200;
                 },
                 [&](const char* data, std::size_t size) {
                     pieces.emplace_back(Clock::now(), std::string(data, size));
                     return pieces.size() < 3;
                 });
             EXPECT_EQ(res.error(), httplib::Error::Canceled);
             EXPECT_EQ(contentLength, std::to_string(kNoticeGbk.size()));
             ASSERT_EQ(pieces.size(), 3u);
             for (std::size_t i = 0; i < pieces.size(); ++i)
                 EXPECT_EQ(pieces[i].second, kNoticeGbk.substr(i, 1));
             EXPECT_GE(Milliseconds(pieces[2].first - pieces[0].first), 1500)
                 << "bytes came faster than one a second";
         }},
        {"Reset",
         Fault::Reset,
         {},
         [&](SiteServer& site) {
             int status = 0;
             std::string contentLength;
             std::string body;
             const auto res = ClientFor(site)->Get(
                 target,
                 [&](const httplib::Response& r) {
                     status = r.status;
                     contentLength = r.get_header_value("Content-Length");
                     return true;
                 },
                 [&](const char* data, std::size_t size) {
                     body.append(data, size);
                     return true;
                 });
             EXPECT_FALSE(res) << "a cut-off body was taken as complete";
             EXPECT_EQ(status, 200);
             EXPECT_EQ(contentLength, std::to_string(kNoticeGbk.size()));
             EXPECT_FALSE(body.empty());
             EXPECT_LT(body.size(), kNoticeGbk.size());
             EXPECT_EQ(body, kNoticeGbk.substr(0, body.size()));

             int endErrno = -1;
             const std::string raw = ReadRawResponse(site.Port(), target, endErrno);
             EXPECT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;
             EXPECT_EQ(endErrno, ECONNRESET)
                 << "the connection ended with errno " << endErrno << ", not a reset";
         }},
        {"Huge",
         Fault::Huge,
         {},
         [&](SiteServer& site) {
             std::string head;
             bool chunked = false;
             bool hasLength = true;
             std::size_t total = 0;
             constexpr std::size_t kEnough = 8u << 20;
             const auto res = ClientFor(site)->Get(
                 target,
                 [&](const httplib::Response& r) {
                     chunked = r.get_header_value("Transfer-Encoding") == "chunked";
                     hasLength = r.has_header("Content-Length");
                     return r.status == 200;
                 },
                 [&](const char* data, std::size_t size) {
                     if (head.size() < 4 * kNoticeGbk.size()) head.append(data, size);
                     total += size;
                     return total < kEnough;
                 });
             EXPECT_EQ(res.error(), httplib::Error::Canceled);
             EXPECT_TRUE(chunked);
             EXPECT_FALSE(hasLength);
             EXPECT_GE(total, kEnough);
             EXPECT_EQ(head.substr(0, 2 * kNoticeGbk.size()), kNoticeGbk + kNoticeGbk);
         }},
        {"NotFound",
         Fault::NotFound,
         {},
         [&](SiteServer& site) {
             const auto res = ClientFor(site)->Get(target);
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 404);
             EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
             EXPECT_NE(res->body.find("<html>"), std::string::npos);
             EXPECT_NE(res->body.find("404"), std::string::npos);
         }},
        {"ServerError",
         Fault::ServerError,
         {},
         [&](SiteServer& site) {
             const auto res = ClientFor(site)->Get(target);
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 500);
             EXPECT_NE(res->body.find("500"), std::string::npos);
         }},
        {"NoContent",
         Fault::NoContent,
         {},
         [&](SiteServer& site) {
             const auto res = ClientFor(site)->Get(target);
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 204);
             EXPECT_TRUE(res->body.empty());
         }},
        {"RedirectLoop",
         Fault::RedirectLoop,
         {},
         [&](SiteServer& site) {
             const auto res = ClientFor(site)->Get(target + "?again=1");
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 302);
             EXPECT_EQ(res->get_header_value("Location"), target + "?again=1");
             auto follower = ClientFor(site);
             follower->set_follow_location(true);
             EXPECT_EQ(follower->Get(target).error(), httplib::Error::ExceedRedirectCount);
         }},
        {"RedirectTo", Fault::RedirectTo, "http://127.0.0.1:9/elsewhere.htm",
         [&](SiteServer& site) {
             const auto res = ClientFor(site)->Get(target);
             ASSERT_TRUE(res);
             EXPECT_EQ(res->status, 302);
             EXPECT_EQ(res->get_header_value("Location"), "http://127.0.0.1:9/elsewhere.htm");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteServer site;
        ASSERT_TRUE(site.Start());
        site.SetFault(target, c.fault, c.argument);
        c.check(site);
    }
}

// A channel of three segments (1 s, 1 s, 0.5 s) as a live stream, at times through its passes.
TEST(LivePlaylist, SlidesOverTheLoopedChannel) {
    const std::string channel =
        "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:1\n#EXT-X-PLAYLIST-TYPE:VOD\n"
        "#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:1.000000,\nseg0.m4s\n#EXTINF:1.000000,\nseg1.m4s\n"
        "#EXTINF:0.500000,\nseg2.m4s\n#EXT-X-ENDLIST\n";
    const std::string head = "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:1\n";
    const std::string map = "#EXT-X-MAP:URI=\"init.mp4\"\n";
    const auto segment = [](int n, const char* duration) {
        return std::string("#EXTINF:") + duration + ",\nseg" + std::to_string(n) + ".m4s\n";
    };
    const std::string s0 = segment(0, "1.000000"), s1 = segment(1, "1.000000"),
                      s2 = segment(2, "0.500000"), cut = "#EXT-X-DISCONTINUITY\n";
    struct Case {
        double elapsed;
        int window;
        std::string playlist;
    };
    const Case cases[] = {
        // At the start the window is full: the first two passes, the second beginning with a
        // discontinuity (its timestamps start again).
        {0.0, 6,
         head + "#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-DISCONTINUITY-SEQUENCE:0\n" + map + s0 + s1 + s2 +
             cut + s0 + s1 + s2},
        {0.9, 2,
         head + "#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-DISCONTINUITY-SEQUENCE:0\n" + map + s0 + s1},
        {1.0, 2,
         head + "#EXT-X-MEDIA-SEQUENCE:1\n#EXT-X-DISCONTINUITY-SEQUENCE:0\n" + map + s1 + s2},
        {2.4, 2,
         head + "#EXT-X-MEDIA-SEQUENCE:2\n#EXT-X-DISCONTINUITY-SEQUENCE:0\n" + map + s2 + cut + s0},
        // Passes no longer listed count in the discontinuity sequence.
        {13.0, 6,
         head + "#EXT-X-MEDIA-SEQUENCE:15\n#EXT-X-DISCONTINUITY-SEQUENCE:5\n" + map + s0 + s1 + s2 +
             cut + s0 + s1 + s2},
        {13.0, 1, head + "#EXT-X-MEDIA-SEQUENCE:15\n#EXT-X-DISCONTINUITY-SEQUENCE:5\n" + map + s0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorin::site::LivePlaylist(channel, c.elapsed, c.window), c.playlist)
            << c.elapsed << " s, " << c.window << " segments";
    EXPECT_EQ(quorin::site::LivePlaylist("#EXTM3U\n#EXT-X-ENDLIST\n", 5.0), "");
}

TEST(SiteServer, LivePlaylistIsTheChannelOnAir) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    const auto res = ClientFor(site)->Get("/live/live.m3u8");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
    EXPECT_NE(res->body.find("#EXT-X-MEDIA-SEQUENCE:0\n"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("\nseg0.m4s\n"), std::string::npos) << res->body;
    EXPECT_EQ(res->body.find("#EXT-X-ENDLIST"), std::string::npos) << res->body;
    const auto wide = ClientFor(site)->Get("/live/live.m3u8?window=120");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->status, 200);
    std::size_t listed = 0;
    for (std::size_t at = 0; (at = wide->body.find("#EXTINF:", at)) != std::string::npos; ++at)
        ++listed;
    EXPECT_EQ(listed, 120u) << wide->body;
}

TEST(SiteServer, HugeBodyIsAWholeGibibyteMadeOnTheFly) {
    SiteServer site;
    ASSERT_TRUE(site.Start());
    site.SetFault("/bt.txt", Fault::Huge);
    const long residentBefore = ResidentKiB();
    std::uint64_t total = 0;
    long residentPeak = residentBefore;
    const auto res = ClientFor(site)->Get("/bt.txt", [&](const char*, std::size_t size) {
        total += size;
        if ((total & ((64u << 20) - 1)) < size)
            residentPeak = std::max(residentPeak, ResidentKiB());
        return true;
    });
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(total, quorin::site::kHugeBodySize);
    // Far below the body's size; the slack leaves room for allocators and sanitizers that hold
    // on to freed memory.
    EXPECT_LT(residentPeak - residentBefore, 512 * 1024)
        << "resident memory grew by " << residentPeak - residentBefore << " KiB while streaming";
}

TEST(SiteServer, HungRequestsDoNotStarveTheOthers) {
    std::vector<std::future<httplib::Error>>
        hung;  // declared first: the server stops before they are waited for
    SiteServer site;
    ASSERT_TRUE(site.Start());
    site.SetFault("/go.txt", Fault::Hang);
    constexpr int kHung = 8;
    for (int i = 0; i < kHung; ++i)
        hung.push_back(std::async(std::launch::async,
                                  [&site] { return ClientFor(site, 30)->Get("/go.txt").error(); }));
    ASSERT_TRUE(WaitForRequests(site, kHung));

    for (const char* page :
         {"/bt.txt", "/LIve.Asp", "/gg02.htm", "/gg.htm", "/lx.htm", "/count/count.asp?id=1"}) {
        SCOPED_TRACE(page);
        const auto res = ClientFor(site, 3)->Get(page);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }

    site.Stop();
    for (auto& h : hung)
        EXPECT_EQ(h.wait_for(5s), std::future_status::ready) << "a hung client was never let go";
}

TEST(SiteServer, StopReturnsPromptlyWhileRequestsHangAndDrip) {
    std::vector<std::future<void>>
        clients;  // declared first: the server stops before they are waited for
    auto site = std::make_unique<SiteServer>();
    ASSERT_TRUE(site->Start());
    site->SetFault("/go.txt", Fault::Hang);
    site->SetFault("/lx.htm", Fault::Drip);
    for (const char* page : {"/go.txt", "/go.txt", "/lx.htm"})
        clients.push_back(
            std::async(std::launch::async, [&site, page] { ClientFor(*site, 30)->Get(page); }));
    ASSERT_TRUE(WaitForRequests(*site, 3));
    std::this_thread::sleep_for(200ms);  // the drip has begun

    const auto start = Clock::now();
    site->Stop();
    const auto took = Clock::now() - start;
    EXPECT_LT(Milliseconds(took), 5000) << "Stop() took " << Milliseconds(took) << " ms";
    for (auto& c : clients) EXPECT_EQ(c.wait_for(5s), std::future_status::ready);

    site.reset();  // the destructor's Stop() after Stop() is harmless
}

TEST(SiteServer, StartFailsOnATakenPortAndWhenStartedTwice) {
    SiteServer first;
    ASSERT_TRUE(first.Start());
    EXPECT_FALSE(first.Start());

    SiteServer second("127.0.0.1", first.Port());
    EXPECT_FALSE(second.Start()) << "a second server took port " << first.Port();

    const auto res = ClientFor(first)->Get("/go.txt");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, kNoticeGbk);
    EXPECT_EQ(first.Requests().size(), 1u) << "a request went to the second server";
}

}  // namespace
