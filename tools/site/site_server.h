// SPDX-License-Identifier: MIT
#pragma once

// A local stand-in for the Quorin TV site: an HTTP server on a loopback port that publishes
// what the real site publishes (the notice and title files in GBK, the three hit counters and
// the five portal pages), records every request, and can be told to misbehave per path.
//
// Keys. SetBody, SetFault and the default content all use one keying rule:
//   - a key is compared byte for byte with the request target as it came on the wire
//     (still percent-encoded, case-sensitive: "/LIve.Asp" is not "/live.asp");
//   - a key that contains '?' matches only a target equal to it, path and query together
//     ("/count/count.asp?id=1");
//   - a key without '?' matches the path part of the target (everything before the first
//     '?'), whatever the query is: "/" answers "/?%BD%DA%C4%BF%D4%A4%B8%E6" and "/";
//   - the whole target is looked up first, then the path part.
// Bodies and faults are looked up separately with that rule. A fault set for a key wins over
// the site-wide fault from SetAllFaults, so SetFault(key, Fault::None) exempts one key from
// it; SetAllFaults drops every per-key fault.
//
// Counters. "/count/count.asp?id=1", "?id=2" and "?id=3" are counters. Each request answered
// with a counter's default page adds one to it first and shows the new value, so the first
// request for id=1 shows kCounterStart[0] + 1. Pages delivered slowly or cut short (Drip,
// Reset, Huge) count; requests answered by another fault (Hang, NotFound, ServerError, the
// redirects) or by a SetBody override of the counter's key do not.
//
// The live channel. "/live/live.m3u8" is the channel's playlist ("/live/channel.m3u8", as set)
// served as a live stream that has been on air since the server was made (LivePlaylist), its
// window the last six segments or "?window=N" of them: for players that read a live playlist
// themselves, as hls.js does.
//
// Connections. Nothing is compressed, whatever the client accepts: bodies go out byte for
// byte. An idle keep-alive connection is closed after a second. Drip, Reset and Huge deliver
// whatever the target would get without them, the 404 page for a target with no content.
//
// Every public member may be called from any thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::site {

// The default texts of /go.txt and /bt.txt in UTF-8; the site serves them converted to GBK.
// Defined in the library, so they stay UTF-8 in code compiled with another -fexec-charset.
extern const std::string_view
    kNoticeUtf8;  // 公告：欢迎收看Quorin网络电视！今晚八点直播精彩节目，敬请关注。
extern const std::string_view kTitleUtf8;  // Quorin网络电视4 — 高清直播，精彩不断
// Values of counters 1, 2 and 3 before their first request.
inline constexpr std::array<int, 3> kCounterStart = {1234, 56789, 890};
// Size of the body that Fault::Huge sends.
inline constexpr std::uint64_t kHugeBodySize = std::uint64_t{1} << 30;

// UTF-8 to GBK, as the site's text files are written. Throws std::runtime_error when the text
// can't be converted.
std::string Utf8ToGbk(std::string_view utf8);

struct RequestRecord {
    std::string method;
    std::string target;          // exactly as received: path and raw query, still percent-encoded
    std::string host;            // the Host header, empty when there was none
    std::string acceptLanguage;  // the Accept-Language header, empty when there was none
    std::string cookie;          // the Cookie header, empty when there was none
};

enum class Fault {
    None,          // answer normally
    Hang,          // read the request, then answer nothing until Stop()
    Drip,          // send the normal answer's body one byte per second (Content-Length is set)
    Reset,         // send the headers and half the body, then reset the connection (TCP RST)
    Huge,          // a 1 GiB chunked body, made on the fly from the normal body repeated
    NotFound,      // 404 with an HTML error page
    ServerError,   // 500 with an HTML error page
    NoContent,     // 204 and no body: a browser stays on the page it was on
    RedirectLoop,  // 302 to the request target itself
    RedirectTo,    // 302 to the URL given as the fault's argument
};

class SiteServer {
  public:
    // The server binds bindAddress:port; port 0 picks a free port. Loopback by default.
    explicit SiteServer(std::string bindAddress = "127.0.0.1", int port = 0);
    ~SiteServer();  // calls Stop()

    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    // Binds and listens on a background thread; returns once connections are accepted. False
    // when the address can't be bound (the port is taken, say) or the server was started
    // before: a SiteServer is started at most once.
    bool Start();
    // Releases hung and dripping answers, stops listening and joins the threads. Returns within
    // about a second whatever the handlers were doing. Safe to call more than once.
    void Stop();
    // The bound port (the chosen one once Start() has picked a free port).
    int Port() const;
    // "http://ADDRESS:PORT", with an IPv6 address in brackets.
    std::string BaseUrl() const;

    std::vector<RequestRecord> Requests() const;
    void ClearRequests();
    // Called for every request as it arrives, on the server's thread; set it before Start().
    void SetRequestObserver(std::function<void(const RequestRecord&)> observer);

    // The current value of counter 1, 2 or 3: its kCounterStart value until the first request,
    // then the value its last page showed. -1 for any other id.
    int Hits(int counterId) const;

    // Serves `bytes` as they are for `key` (see the keying rule above), replacing the default
    // content there, a counter included.
    void SetBody(const std::string& key, std::string bytes, std::string contentType = "text/plain");
    // Sets the fault for one key; `argument` is the URL for Fault::RedirectTo.
    void SetFault(const std::string& key, Fault fault, std::string argument = {});
    // Sets the fault for every target and drops the per-key faults.
    void SetAllFaults(Fault fault, std::string argument = {});
    // Every answer from now on carries this Set-Cookie header value ("name=value; Max-Age=N"),
    // as a site does once someone has logged in. Empty for none, as at the start.
    void SetCookie(std::string setCookie);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorin::site
