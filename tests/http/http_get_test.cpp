// SPDX-License-Identifier: MIT
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/http/http_get.h"
#include "tests/support/http_body.h"

namespace quorin {
namespace {

using testing::HttpGetBody;

using namespace std::chrono_literals;

// n bytes running through every byte value, zero included.
Bytes PatternBytes(std::size_t n) {
    Bytes bytes(n, '\0');
    // 7 and 256 share no factor, so each run of 256 indexes takes every byte value once: i = 0
    // gives 0, i = 37 gives 259 % 256 = 3, and i = 256 starts over at 0.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7) % 256);
    return bytes;
}

// Compresses in one call and returns the gzip bytes, or an empty result if zlib reports a failure.
// The /gzip route serves them, and the cap test measures them.
Bytes Gzip(const Bytes& plain) {
    z_stream stream{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own format, to match the "Content-Encoding: gzip" the route announces.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room for
    // everything and needs no loop for more output.
    Bytes packed(deflateBound(&stream, static_cast<uLong>(plain.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes actually written.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? packed : Bytes{};
}

// The number in the route's first capture group. The routes match it with \d+, so there are always
// digits to convert; a number too large for unsigned long makes stoul throw.
std::size_t MatchedSize(const httplib::Request& req) {
    return static_cast<std::size_t>(std::stoul(req.matches[1].str()));
}

// A listening socket on 127.0.0.1 and an ephemeral port; -1 on failure.
int ListenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port is left at zero, which lets the kernel pick a free one; getsockname below reads
    // back which one it was.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The steps run left to right and stop at the first failure. `port` is written only after all
    // of them succeed, so on failure the caller's value is unchanged.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Accepts on a listening socket, giving up after the timeout; -1 then.
int AcceptWithin(int listenFd, std::chrono::milliseconds timeout) {
    pollfd poller{listenFd, POLLIN, 0};
    // poll gives 0 on a timeout and -1 on an error; both become -1 here, so callers can't tell
    // them apart and simply try again or go on.
    if (::poll(&poller, 1, static_cast<int>(timeout.count())) != 1) return -1;
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd >= 0) {
        // A client that connects and then says nothing makes recv fail after 2 s, which ends
        // ReadLine instead of blocking the server's thread for good.
        const timeval receiveTimeout{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
    }
    return fd;
}

// send may take only part of the data, so the rest is sent in further rounds. A failure ends it
// silently: the caller isn't told that the peer has gone.
void SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test program.
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// One CRLF-ended line without its ending; empty once the peer is gone or silent.
std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    // Reads one byte at a time so that nothing after the line is taken from the socket; the next
    // call starts exactly there. If the peer stops in mid-line, what came so far is returned. A
    // blank line also gives an empty string.
    while (::recv(fd, &c, 1, 0) == 1) {
        if (c == '\n') break;
        if (c != '\r') line += c;
    }
    return line;
}

// Just enough of a passive-mode FTP server for libcurl to download any path as `content`, so
// a read that let ftp: through would come back with that content (and a 2xx FTP reply code).
class FakeFtpServer {
  public:
    // The thread starts only once the socket listens and its port is known, so Url() is valid as
    // soon as the constructor returns. If listening fails, no thread runs and listening() is
    // false.
    explicit FakeFtpServer(std::string content) : content_(std::move(content)) {
        listenFd_ = ListenOnLoopback(port_);
        if (listenFd_ >= 0) serving_ = std::thread([this] { Serve(); });
    }
    ~FakeFtpServer() {
        // The flag goes first, then the join, then the close: the thread polls listenFd_ until it
        // sees the flag, so closing earlier would let it poll a descriptor that is gone or reused.
        // An idle server notices within about 50 ms, a session once its current command or read
        // ends.
        stopping_ = true;
        if (serving_.joinable()) serving_.join();
        if (listenFd_ >= 0) ::close(listenFd_);
    }
    FakeFtpServer(const FakeFtpServer&) = delete;
    FakeFtpServer& operator=(const FakeFtpServer&) = delete;

    std::string Url() const { return "ftp://127.0.0.1:" + std::to_string(port_) + "/file.txt"; }
    bool listening() const { return listenFd_ >= 0; }

  private:
    void Serve() {
        while (!stopping_) {
            // The short wait exists to look at stopping_ again; a timeout just goes round the
            // loop. Sessions are served one after another on this thread.
            const int control = AcceptWithin(listenFd_, 50ms);
            if (control < 0) continue;
            ServeSession(control);
            ::close(control);
        }
    }

    // Answers one control connection, command by command, until QUIT, an empty line (the client
    // left or fell silent) or shutdown. A download is EPSV, which opens a data port, followed by
    // RETR, which sends the content over it.
    void ServeSession(int control) {
        int dataListenFd = -1;
        SendAll(control, "220 ready\r\n");
        for (std::string line = ReadLine(control); !line.empty() && !stopping_;
             line = ReadLine(control)) {
            // With no space in the line, find gives npos and substr keeps all of it, so "QUIT" and
            // "USER name" both yield the bare command.
            const std::string command = line.substr(0, line.find(' '));
            if (command == "USER") {
                SendAll(control, "331 password please\r\n");
            } else if (command == "PASS") {
                SendAll(control, "230 logged in\r\n");
            } else if (command == "PWD") {
                SendAll(control, "257 \"/\"\r\n");
            } else if (command == "TYPE" || command == "CWD") {
                SendAll(control, "200 ok\r\n");
            } else if (command == "SIZE") {
                SendAll(control, "213 " + std::to_string(content_.size()) + "\r\n");
            } else if (command == "EPSV") {
                // A repeated EPSV replaces the earlier data socket, so at most one is open per
                // session.
                if (dataListenFd >= 0) ::close(dataListenFd);
                int dataPort = 0;
                dataListenFd = ListenOnLoopback(dataPort);
                // The client reads the port from between the bars: for port 40000 the reply ends
                // in "(|||40000|)".
                SendAll(control, "229 passive (|||" + std::to_string(dataPort) + "|)\r\n");
            } else if (command == "RETR" && dataListenFd >= 0) {
                SendAll(control, "150 sending\r\n");
                // The client may have connected to the data port before sending RETR; such a
                // connection waits in the listen queue until it is accepted here. Closing it after
                // the content is what marks the end of the file.
                const int data = AcceptWithin(dataListenFd, 2s);
                if (data >= 0) {
                    SendAll(data, content_);
                    ::close(data);
                }
                SendAll(control, "226 done\r\n");
            } else if (command == "QUIT") {
                SendAll(control, "221 bye\r\n");
                break;
            } else {
                // A RETR without an EPSV before it also ends up here, since there is no data port
                // to send on.
                SendAll(control, "502 not implemented\r\n");
            }
        }
        if (dataListenFd >= 0) ::close(dataListenFd);
    }

    std::string content_;
    int listenFd_ = -1;
    int port_ = 0;
    // Written by the thread that destroys the object while the serving thread reads it, hence
    // atomic.
    std::atomic<bool> stopping_{false};
    std::thread serving_;
};

// A GET with libcurl and none of HttpReadFile's restrictions: shows that a URL the tests
// expect HttpReadFile to refuse would otherwise give a body.
Bytes UnrestrictedGet(const std::string& url) {
    // The tests call this first on the file: and ftp: URLs, so an empty result from HttpReadFile's
    // side can't be mistaken for a server or file that wasn't there.
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    Bytes body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, as this process runs several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 3000L);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // curl_easy_setopt is variadic, so the lambda must be turned into a plain function pointer;
    // the unary plus does that. The callback has to return the full byte count, because libcurl
    // takes any other number as a write error and aborts.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char* data, std::size_t size, std::size_t count, void* sink) {
            static_cast<Bytes*>(sink)->append(data, size * count);
            return size * count;
        });
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Whatever arrived before a failed transfer is dropped, so a partial body can't pass for a
    // whole one.
    return result == CURLE_OK ? body : Bytes{};
}

// A port on which a socket is bound but nobody listens: connecting is refused at once. The
// socket stays bound while the object lives, so no other test can take the port meanwhile.
class RefusingPort {
  public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // If any step fails port_ stays 0, which the tests check before they build a URL from it.
        // There is deliberately no listen call: that is what makes connections fail.
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A proxy stand-in on loopback: answers every request itself, with `answer`, with the status a
// target ending in /status/N names, or with a redirect set by redirect(), and keeps the targets
// asked for. A request sent through a proxy names the whole URL, so the targets tell which
// addresses came through it.
class ProxyStandIn {
  public:
    explicit ProxyStandIn(std::string answer) : answer_(std::move(answer)) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard lock(mutex_);
            asked_.push_back(req.target);
            const auto redirected = redirects_.find(req.target);
            const std::size_t status = req.target.rfind("/status/");
            if (redirected != redirects_.end()) {
                res.set_redirect(redirected->second, 302);
            } else if (status != std::string::npos) {
                res.status =
                    std::stoi(req.target.substr(status + std::string_view("/status/").size()));
                res.set_content("status from the proxy", "text/plain");
            } else {
                res.set_content(answer_, "text/plain");
            }
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) {
            listener_ = std::thread([this] { server_.listen_after_bind(); });
            for (int i = 0; i < 500 && !server_.is_running(); ++i)
                std::this_thread::sleep_for(10ms);
        }
    }
    ~ProxyStandIn() {
        server_.stop();
        if (listener_.joinable()) listener_.join();
    }
    ProxyStandIn(const ProxyStandIn&) = delete;
    ProxyStandIn& operator=(const ProxyStandIn&) = delete;

    bool listening() const { return port_ > 0 && server_.is_running(); }
    // The proxy as libcurl names it.
    std::string name() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Answers a request for `from` with a redirect to `to`.
    void redirect(const std::string& from, const std::string& to) {
        const std::lock_guard lock(mutex_);
        redirects_[from] = to;
    }
    bool asked(const std::string& target) const {
        const std::lock_guard lock(mutex_);
        return std::find(asked_.begin(), asked_.end(), target) != asked_.end();
    }
    bool askedAnything() const {
        const std::lock_guard lock(mutex_);
        return !asked_.empty();
    }

  private:
    const std::string answer_;
    httplib::Server server_;
    int port_ = -1;
    std::thread listener_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> redirects_;
    std::vector<std::string> asked_;
};

// Names a proxy in every variable libcurl would look for one in, and no exception, while it
// lives; the variables are unset afterwards, as the tests found them.
class ProxyInTheEnvironment {
  public:
    explicit ProxyInTheEnvironment(const std::string& proxy) {
        for (const char* name : kNames) setenv(name, proxy.c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
    }
    ~ProxyInTheEnvironment() {
        for (const char* name : kNames) unsetenv(name);
    }
    ProxyInTheEnvironment(const ProxyInTheEnvironment&) = delete;
    ProxyInTheEnvironment& operator=(const ProxyInTheEnvironment&) = delete;

  private:
    static constexpr const char* kNames[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                             "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
};

// A loopback site on an ephemeral port with every route the tests read from.
class HttpReadFileTest : public ::testing::Test {
  protected:
    HttpReadFileTest() {
        // A handler released at teardown writes to a socket the client closed long ago.
        std::signal(SIGPIPE, SIG_IGN);
        // One file per process: ctest runs these tests in parallel processes.
        localFile_ =
            ::testing::TempDir() + "quorin_http_local_file_" + std::to_string(::getpid()) + ".txt";
        std::ofstream(localFile_, std::ios::binary) << kLocalFileContent;
        AddRoutes();
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) {
            listener_ = std::thread([this] { server_.listen_after_bind(); });
            // stop() only ends a server that is already running.
            for (int i = 0; i < 500 && !server_.is_running(); ++i)
                std::this_thread::sleep_for(10ms);
        }
    }

    ~HttpReadFileTest() override {
        {
            // The flag is set under the mutex so that a handler between checking it and going to
            // sleep can't miss the notification. Handlers are released before the server is
            // stopped and joined; otherwise the join could wait out their 10 s.
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        releasedChanged_.notify_all();
        server_.stop();
        if (listener_.joinable()) listener_.join();
        std::remove(localFile_.c_str());
    }

    void SetUp() override {
        // googletest's fatal assertions can't be used in a constructor, so a failed bind or start
        // is reported here, before the test body runs.
        ASSERT_GT(port_, 0) << "could not bind the loopback site";
        ASSERT_TRUE(server_.is_running());
    }

    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    Text Url(const std::string& target) const { return Text((Origin() + target).c_str()); }

    static constexpr const char* kLocalFileContent = "local file content";
    static constexpr const char* kFtpFileContent = "ftp file content";
    static constexpr std::size_t kCap = 4096;
    // Where /away sends the reader: a host that no name server knows.
    static constexpr const char* kElsewhere = "http://elsewhere.quorin.invalid/go.txt";

    std::string localFile_;
    // Initialised before the constructor body and destroyed after the destructor body has joined
    // the site's thread, so the /redirect-to-ftp handler can use it at any time.
    FakeFtpServer ftp_{kFtpFileContent};

  private:
    // Blocks the handler until the fixture is torn down. The wait has an end of its own so
    // that a read without a working timeout fails its test instead of hanging it.
    void WaitForTeardown() {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wake-ups, and as released_ is never set back, a
        // handler that arrives late returns at once.
        releasedChanged_.wait_for(lock, 10s, [this] { return released_; });
    }

    void AddRoutes() {
        server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(PatternBytes(3 * 256 + 5), "application/octet-stream");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = static_cast<int>(MatchedSize(req));
            res.set_content("<html><body>status " + req.matches[1].str() + "</body></html>",
                            "text/html");
        });
        server_.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(PatternBytes(MatchedSize(req)), "application/octet-stream");
        });
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const Bytes body = PatternBytes(MatchedSize(req));
            res.set_chunked_content_provider(
                "application/octet-stream", [body](std::size_t, httplib::DataSink& sink) {
                    for (std::size_t at = 0; at < body.size(); at += 100)
                        if (!sink.write(body.data() + at,
                                        std::min<std::size_t>(100, body.size() - at)))
                            return false;
                    sink.done();
                    return true;
                });
        });
        // Small on the wire, MatchedSize bytes once decoded.
        server_.Get(R"(/gzip/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip(PatternBytes(MatchedSize(req))), "application/octet-stream");
        });
        // /hop/n redirects to /hop/(n-1); /hop/0 answers.
        server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t left = MatchedSize(req);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
                return;
            }
            res.set_redirect("/hop/" + std::to_string(left - 1), 302);
            res.set_content("redirect body " + std::to_string(left), "text/plain");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop", 302);
        });
        server_.Get("/away", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(kElsewhere, 302);
        });
        server_.Get("/redirect-to-file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file://" + localFile_, 302);
        });
        server_.Get("/redirect-to-dict", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(Origin().replace(0, 4, "dict") + "/d:word", 302);
        });
        server_.Get("/redirect-to-ftp", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(ftp_.Url(), 302);
        });
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            WaitForTeardown();
            res.set_content("too late", "text/plain");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [this](std::size_t, httplib::DataSink& sink) {
                                                 sink.write("partial", 7);
                                                 WaitForTeardown();
                                                 sink.done();
                                                 return true;
                                             });
        });
        // Answers with the request target exactly as it arrived on the wire.
        server_.Get(R"(/echo.*)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.target, "text/plain");
        });
    }

    httplib::Server server_;
    std::thread listener_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    // Guarded by mutex_; goes from false to true once, in the destructor.
    bool released_ = false;
};

TEST_F(HttpReadFileTest, ReturnsWholeBodyWithZeroBytes) {
    const Bytes expected = PatternBytes(3 * 256 + 5);
    // Checks the test data itself: without a zero byte in it the comparison below would prove less
    // than the test's name says.
    ASSERT_NE(expected.find('\0'), Bytes::npos);
    EXPECT_EQ(HttpGetBody(Url("/bytes")), expected);
}

TEST_F(HttpReadFileTest, OnlyA2xxFinalStatusGivesTheBody) {
    struct Case {
        int status;
        bool bodyReturned;
    };
    // The 302 comes without a Location header, so there is nowhere to follow it to and it is the
    // final status.
    for (const Case& c : {Case{200, true}, Case{201, true}, Case{203, true}, Case{302, false},
                          Case{403, false}, Case{404, false}, Case{500, false}, Case{503, false}}) {
        SCOPED_TRACE(c.status);
        const Bytes body = HttpGetBody(Url("/status/" + std::to_string(c.status)));
        if (c.bodyReturned)
            EXPECT_EQ(body, "<html><body>status " + std::to_string(c.status) + "</body></html>");
        else
            EXPECT_EQ(body, "");
    }
}

// What the portal reads again later: only a read that got no answer. Whatever the site did
// answer, an error page, a body too large, an empty file, stays its answer.
TEST_F(HttpReadFileTest, OutcomeTellsNoAnswerFromTheSitesAnswer) {
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    HttpLimits limits;
    // Short limits, because /hang and /stall use up the whole time before they give their outcome.
    limits.connectTimeout = 300ms;
    limits.totalTimeout = 300ms;
    limits.maxBodyBytes = kCap;
    struct Case {
        std::string url;
        HttpOutcome outcome;
    };
    // An empty file is still Body, so callers must look at the outcome and not at body.empty().
    // Error statuses are split: 403 and 404 count as the site's answer, while 500 and 503 count as
    // no answer, like a timeout or a refused connection.
    const Case cases[] = {
        {Origin() + "/bytes", HttpOutcome::Body},
        {Origin() + "/sized/0", HttpOutcome::Body},
        {Origin() + "/status/404", HttpOutcome::Refused},
        {Origin() + "/status/403", HttpOutcome::Refused},
        {Origin() + "/sized/" + std::to_string(kCap + 1), HttpOutcome::Refused},
        {Origin() + "/chunked/" + std::to_string(kCap + 1), HttpOutcome::Refused},
        {Origin() + "/loop", HttpOutcome::Refused},
        {Origin() + "/redirect-to-file", HttpOutcome::Refused},
        {"ftp://127.0.0.1:1/x", HttpOutcome::Refused},
        {Origin() + "/status/500", HttpOutcome::NoAnswer},
        {Origin() + "/status/503", HttpOutcome::NoAnswer},
        {Origin() + "/hang", HttpOutcome::NoAnswer},
        {Origin() + "/stall", HttpOutcome::NoAnswer},
        {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/bytes", HttpOutcome::NoAnswer},
        {"http://nonexistent.invalid/go.txt", HttpOutcome::NoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpResult result = HttpGet(Text(c.url.c_str()), limits);
        EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(c.outcome));
        // This also covers /stall, whose first seven bytes must not come back with the NoAnswer.
        if (result.outcome != HttpOutcome::Body) {
            EXPECT_EQ(result.body, "");
        }
    }
}

// The reads go where the route sends each address, and never where the environment names a
// proxy: libcurl left to itself would take one from there (http_proxy, all_proxy) even for a
// read the route sends straight. The machine itself is reached directly whatever the route says.
TEST_F(HttpReadFileTest, ReadsTakeTheRoutesProxyNeverTheEnvironments) {
    const ProxyStandIn environments("through the environment's proxy");
    ASSERT_TRUE(environments.listening());
    const ProxyInTheEnvironment named(environments.name());

    // A host that no name server knows: only through a proxy is there an answer.
    const std::string site = "http://site.quorin.invalid/go.txt";
    enum class Route { ThroughTheProxy, Straight, None };
    struct Case {
        const char* name;
        std::string url;
        Route route;  // None: HttpGet's own default
        Bytes body;
        bool throughTheRoutesProxy;
    };
    const Case cases[] = {
        {"a host of the site, through the route's proxy", site, Route::ThroughTheProxy,
         "through the route's proxy", true},
        {"a host of the site, sent straight", site, Route::Straight, "", false},
        {"a host of the site, with no route", site, Route::None, "", false},
        {"the machine itself, though the route names a proxy", Origin() + "/hop/2",
         Route::ThroughTheProxy, "arrived", false},
    };
    for (const Case& c : cases) {
        // A proxy of the case's own: what it was asked is this case's alone.
        const ProxyStandIn routed("through the route's proxy");
        ASSERT_TRUE(routed.listening()) << c.name;
        const HttpRoute throughTheProxy{[&](const std::string&) { return routed.name(); }};
        const HttpRoute straight{[](const std::string&) { return std::string(); }};
        const Text url(c.url.c_str());
        const HttpResult result = c.route == Route::ThroughTheProxy
                                      ? HttpGet(url, {}, throughTheProxy)
                                  : c.route == Route::Straight ? HttpGet(url, {}, straight)
                                                               : HttpGet(url);
        EXPECT_EQ(result.body, c.body) << c.name;
        EXPECT_EQ(routed.asked(c.url), c.throughTheRoutesProxy) << c.name;
        EXPECT_FALSE(environments.askedAnything()) << c.name;
    }
}

// Each address of a redirect is asked its own route, as the web engine asks for each request
// of a page: libcurl following redirects by itself would take them all through the proxy of
// the first.
TEST_F(HttpReadFileTest, EachAddressOfARedirectTakesItsOwnRoute) {
    ProxyStandIn proxy("through the proxy");
    ASSERT_TRUE(proxy.listening());
    const std::string moved = "http://site.quorin.invalid/moved";
    const std::string straight = "http://straight.quorin.invalid/go.txt";
    proxy.redirect(moved, straight);
    std::vector<std::string> routesAsked;
    const HttpRoute route{[&](const std::string& url) {
        routesAsked.push_back(url);
        return url == straight ? std::string() : proxy.name();
    }};

    struct Case {
        const char* name;
        std::string url;
        Bytes body;
        std::vector<std::string> asked;  // of the route, in order
        std::string through;             // the address that reached the site through the proxy
        std::string notThrough;          // one that must not have
    };
    const Case cases[] = {
        {"from the machine itself to a host through the proxy",
         Origin() + "/away",
         "through the proxy",
         {Origin() + "/away", kElsewhere},
         kElsewhere,
         Origin() + "/away"},
        // The host sent straight is known to no name server, so nothing comes.
        {"from a host through the proxy to one sent straight",
         moved,
         "",
         {moved, straight},
         moved,
         straight},
    };
    for (const Case& c : cases) {
        routesAsked.clear();
        EXPECT_EQ(HttpGet(Text(c.url.c_str()), {}, route).body, c.body) << c.name;
        EXPECT_EQ(routesAsked, c.asked) << c.name;
        EXPECT_TRUE(proxy.asked(c.through)) << c.name;
        EXPECT_FALSE(proxy.asked(c.notThrough)) << c.name;
    }
}

// A proxy that cannot be reached, or that cannot reach the site, is no answer: the read is
// tried again later, as when the site itself is out of reach. What the site answers through
// the proxy stays its answer.
TEST_F(HttpReadFileTest, ProxyTroubleIsNoAnswer) {
    const ProxyStandIn proxy("through the proxy");
    ASSERT_TRUE(proxy.listening());
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    HttpLimits limits;
    limits.connectTimeout = 300ms;
    limits.totalTimeout = 300ms;
    const std::string site = "http://site.quorin.invalid";
    struct Case {
        const char* name;
        std::string proxyName;
        std::string url;
        HttpOutcome outcome;
    };
    const Case cases[] = {
        {"a proxy that refuses the connection",
         "http://127.0.0.1:" + std::to_string(refusing.port()), site + "/go.txt",
         HttpOutcome::NoAnswer},
        {"a proxy whose name is not found", "http://proxy.quorin.invalid:3128", site + "/go.txt",
         HttpOutcome::NoAnswer},
        {"a proxy that could not reach the site", proxy.name(), site + "/status/502",
         HttpOutcome::NoAnswer},
        {"a 404 through the proxy", proxy.name(), site + "/status/404", HttpOutcome::Refused},
        {"the file through the proxy", proxy.name(), site + "/go.txt", HttpOutcome::Body},
    };
    for (const Case& c : cases) {
        const HttpRoute route{[&](const std::string&) { return c.proxyName; }};
        const HttpResult result = HttpGet(Text(c.url.c_str()), limits, route);
        EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(c.outcome)) << c.name;
    }
}

TEST_F(HttpReadFileTest, ConnectionRefusedGivesEmpty) {
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    EXPECT_EQ(HttpGetBody(
                  Text(("http://127.0.0.1:" + std::to_string(refusing.port()) + "/bytes").c_str())),
              "");
}

TEST_F(HttpReadFileTest, SiteThatDoesNotFinishIsCutOffWithinTheBound) {
    HttpLimits limits;
    limits.connectTimeout = 300ms;
    limits.totalTimeout = 300ms;
    for (const char* target : {"/hang", "/stall"}) {
        SCOPED_TRACE(target);
        const auto start = std::chrono::steady_clock::now();
        const Bytes body = HttpGetBody(Url(target), limits);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(body, "");
        // 5 times 300 ms is 1.5 s: room for a slow machine, yet well below the 10 s after which
        // the handlers let go by themselves, so a read that merely waited for the site fails.
        EXPECT_LT(elapsed, 5 * limits.totalTimeout);
    }
}

TEST_F(HttpReadFileTest, BodyIsCappedHoweverItIsSent) {
    HttpLimits limits;
    limits.maxBodyBytes = kCap;
    // The compressed form of an oversize body must fit under the cap, or only the announced
    // length would be tested.
    ASSERT_LT(Gzip(PatternBytes(kCap + 1)).size(), kCap);
    // The three routes test different things: a length known in advance, a length known only by
    // counting, and a body that is small on the wire and exceeds the cap only once decoded.
    for (const char* route : {"/sized/", "/chunked/", "/gzip/"}) {
        // 4095, 4096, 4097 and 16384 bytes. The cap is inclusive: 4096 still arrives whole, and
        // one byte more gives nothing at all, not the first 4096 bytes.
        for (const std::size_t size : {kCap - 1, kCap, kCap + 1, 4 * kCap}) {
            SCOPED_TRACE(route + std::to_string(size));
            const Bytes body = HttpGetBody(Url(route + std::to_string(size)), limits);
            EXPECT_EQ(body, size <= kCap ? PatternBytes(size) : Bytes());
        }
    }
}

TEST_F(HttpReadFileTest, RedirectsAreFollowedUpToTheLimit) {
    HttpLimits limits;
    limits.maxRedirects = 3;
    struct Case {
        const char* target;
        bool arrives;
    };
    // /hop/3 needs exactly the three redirects allowed, and /hop/4 would need a fourth.
    for (const Case& c : {Case{"/hop/0", true}, Case{"/hop/1", true}, Case{"/hop/3", true},
                          Case{"/hop/4", false}, Case{"/loop", false}}) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(HttpGetBody(Url(c.target), limits), c.arrives ? "arrived" : "");
    }
}

TEST_F(HttpReadFileTest, DefaultLimitsFollowARedirectAndStopALoop) {
    EXPECT_EQ(HttpGetBody(Url("/hop/2")), "arrived");
    EXPECT_EQ(HttpGetBody(Url("/loop")), "");
}

TEST_F(HttpReadFileTest, RedirectToAnotherSchemeGivesEmpty) {
    ASSERT_TRUE(ftp_.listening());
    ASSERT_EQ(UnrestrictedGet(ftp_.Url()), kFtpFileContent);
    for (const char* target : {"/redirect-to-file", "/redirect-to-ftp", "/redirect-to-dict"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(HttpGetBody(Url(target)), "");
    }
}

TEST_F(HttpReadFileTest, UrlOfAnotherSchemeGivesEmpty) {
    // Each of these gives a body to a plain libcurl read (the dict: and gopher: ones get the
    // loopback site's answer to a request it cannot parse).
    ASSERT_TRUE(ftp_.listening());
    ASSERT_EQ(UnrestrictedGet("file://" + localFile_), kLocalFileContent);
    ASSERT_EQ(UnrestrictedGet(ftp_.Url()), kFtpFileContent);
    const std::string hostPort = Origin().substr(std::string_view("http://").size());
    for (const std::string& url :
         {"file://" + localFile_, ftp_.Url(), "dict://" + hostPort + "/d:word",
          "gopher://" + hostPort + "/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(HttpGetBody(Text(url.c_str())), "");
    }
}

TEST_F(HttpReadFileTest, GbkUrlArrivesPercentEncoded) {
    struct Case {
        const char* gbkTarget;
        const char* wireTarget;
    };
    // Bytes from 0x80 up and the space are escaped one by one, so \xBD becomes %BD. Escapes
    // already present stay as they are: %41 isn't decoded to A, and %25 doesn't turn into %2525.
    for (const Case& c :
         {Case{"/echo?\xBD\xDA\xC4\xBF\xD4\xA4\xB8\xE6", "/echo?%BD%DA%C4%BF%D4%A4%B8%E6"},
          Case{"/echo/\xB9\xFA a%41?q=\xCE\xC4&r=%25", "/echo/%B9%FA%20a%41?q=%CE%C4&r=%25"}}) {
        SCOPED_TRACE(c.wireTarget);
        EXPECT_EQ(HttpGetBody(Url(c.gbkTarget)), c.wireTarget);
    }
}

TEST_F(HttpReadFileTest, ConcurrentReadsFromSeveralThreads) {
    // Fewer threads than the loopback site's listen backlog (5): more simultaneous connects
    // would be dropped and retried by TCP a second later, which says nothing about the reads.
    constexpr int kThreads = 4;
    constexpr int kReadsPerThread = 8;
    HttpLimits limits;
    // Generous limits, so that a loaded machine doesn't fail a test that is about mixed-up results
    // and not about speed.
    limits.connectTimeout = 5s;
    limits.totalTimeout = 5s;
    // All slots exist before the threads start and each thread writes only its own row, so no lock
    // is needed.
    std::vector<std::vector<Bytes>> bodies(kThreads, std::vector<Bytes>(kReadsPerThread));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop changes it while the threads run; the rest
        // outlives the joins and can be taken by reference.
        threads.emplace_back([&, t] {
            for (int r = 0; r < kReadsPerThread; ++r)
                bodies[t][r] = HttpGetBody(
                    Url("/echo/" + std::to_string(t) + "?read=" + std::to_string(r)), limits);
        });
    }
    // The bodies may be read only after every thread has finished. Each URL is unique, such as
    // /echo/2?read=5, so a body delivered to the wrong read would show.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int r = 0; r < kReadsPerThread; ++r)
            EXPECT_EQ(bodies[t][r], "/echo/" + std::to_string(t) + "?read=" + std::to_string(r));
}

}  // namespace
}  // namespace quorin
