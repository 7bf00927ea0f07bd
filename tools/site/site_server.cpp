// SPDX-License-Identifier: MIT
#include "tools/site/site_server.h"

#include <arpa/inet.h>
#include <iconv.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tools/site/channel_files.h"
#include "tools/site/live_playlist.h"
#include "tools/site/site_pages.h"

namespace quorin::site {
namespace {

using namespace std::chrono_literals;

// Enough workers that a handful of hung requests never starve the others.
constexpr std::size_t kWorkerThreads = 32;
// An idle keep-alive connection holds a worker for this long, and so delays Stop() by at most
// this much.
constexpr time_t kKeepAliveSeconds = 1;
// Connections waiting to be accepted; httplib's own backlog of 5 drops the connections of a
// browser that opens a dozen at once, and each dropped one costs a second.
constexpr int kListenBacklog = 128;
// A client that reads nothing for this long loses its connection.
constexpr time_t kWriteTimeoutSeconds = 2;
// The channel's own playlist, and the live stream made of it (LivePlaylist).
constexpr char kChannelPlaylistTarget[] = "/live/channel.m3u8";
constexpr char kLivePlaylistTarget[] = "/live/live.m3u8";
// Fault::Huge sends its body in pieces of about this size.
constexpr std::size_t kHugePiece = 64 * 1024;

struct Content {
    std::string body;
    std::string type;
    int counter = 0;  // 1, 2 or 3 for a counter page made on each request; 0 for fixed bytes
};

struct FaultSetting {
    Fault fault = Fault::None;
    std::string argument;
};

struct Answer {
    int status = 200;
    std::string body;
    std::string type;
};

std::string PathPart(const std::string& target) {
    return target.substr(0, target.find('?'));
}

// The segments a live playlist lists: ?window=N (1 to 1000), else 6.
int LiveWindowOf(const std::string& target) {
    const std::size_t at = target.find("?window=");
    const int asked = at == std::string::npos ? 0 : std::atoi(target.c_str() + at + 8);
    return asked >= 1 && asked <= 1000 ? asked : 6;
}

// Looks a target up by the keying rule: the whole target first, then its path part.
template <typename Map>
auto FindByTarget(Map& map, const std::string& target) {
    auto it = map.find(target);
    if (it == map.end()) it = map.find(PathPart(target));
    return it;
}

std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
    return text;
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The socket of the connection a request came on: httplib doesn't hand it to handlers, so it
// is found among this process's descriptors by its two ends. -1 when not found.
int FindConnectionSocket(int localPort, const std::string& remoteAddress, int remotePort) {
    try {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            const int fd = std::stoi(entry.path().filename().string());
            sockaddr_storage local{};
            sockaddr_storage peer{};
            socklen_t localSize = sizeof local;
            socklen_t peerSize = sizeof peer;
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
            if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
            if (PortOf(local) == localPort && PortOf(peer) == remotePort &&
                AddressText(peer) == remoteAddress)
                return fd;
        }
    } catch (const std::exception&) {
        // No /proc, or an entry that isn't a number: the connection is closed instead of reset.
    }
    return -1;
}

// Waits (a second at most) until what was written has left and been acknowledged, then
// disconnects the socket, which sends a TCP reset. The descriptor stays open for httplib to
// close as usual.
void ResetConnection(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    int unsent = 0;
    while (ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    sockaddr disconnect{};
    disconnect.sa_family = AF_UNSPEC;
    connect(fd, &disconnect, sizeof disconnect);
}

}  // namespace

const std::string_view kNoticeUtf8 =
    "公告：欢迎收看Quorin网络电视！今晚八点直播精彩节目，敬请关注。";
const std::string_view kTitleUtf8 = "Quorin网络电视4 — 高清直播，精彩不断";

std::string Utf8ToGbk(std::string_view utf8) {
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no UTF-8 to GBK converter (iconv)");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        throw std::runtime_error("text that GBK can't hold: " + std::string(utf8));
    out.resize(out.size() - outLeft);
    return out;
}

struct SiteServer::State {
    std::string bindAddress;

    mutable std::mutex mutex;
    std::condition_variable released;  // notified when Stop() begins
    std::atomic<bool> stopping = false;
    bool started = false;
    int port = 0;
    std::map<std::string, Content> content;
    std::map<std::string, FaultSetting> faults;
    FaultSetting siteFault;
    std::string setCookie;
    std::array<int, 3> counters = kCounterStart;
    // The live channel has been on air since then (LivePlaylist).
    std::chrono::steady_clock::time_point onAirSince = std::chrono::steady_clock::now();
    std::vector<RequestRecord> requests;
    std::function<void(const RequestRecord&)> observer;

    std::mutex stopMutex;
    httplib::Server server;
    std::thread listener;
    std::atomic<bool> listenerEnded = false;
    std::atomic<int> listenSocket = -1;  // the last socket httplib made to bind

    httplib::Server::HandlerResponse Handle(const httplib::Request& request,
                                            httplib::Response& response);
    FaultSetting FaultFor(const std::string& target) const;
    Answer Resolve(const std::string& target);
    // Waits until Stop() begins or the time is up; true when stopping.
    bool WaitForStop(std::chrono::milliseconds limit);
};

bool SiteServer::State::WaitForStop(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return released.wait_for(lock, limit, [this] { return stopping.load(); });
}

FaultSetting SiteServer::State::FaultFor(const std::string& target) const {
    std::lock_guard lock(mutex);
    const auto it = FindByTarget(faults, target);
    return it != faults.end() ? it->second : siteFault;
}

Answer SiteServer::State::Resolve(const std::string& target) {
    std::lock_guard lock(mutex);
    if (PathPart(target) == kLivePlaylistTarget) {
        const auto channel = content.find(kChannelPlaylistTarget);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - onAirSince;
        std::string playlist =
            channel == content.end()
                ? std::string()
                : LivePlaylist(channel->second.body, elapsed.count(), LiveWindowOf(target));
        if (!playlist.empty()) return {200, std::move(playlist), channel->second.type};
    }
    const auto it = FindByTarget(content, target);
    if (it == content.end())
        return {404, pages::Error(404, "Not Found", target), std::string(pages::kHtmlType)};
    const Content& found = it->second;
    if (found.counter == 0) return {200, found.body, found.type};
    const int value = ++counters[static_cast<std::size_t>(found.counter - 1)];
    return {200, pages::Counter(value), found.type};
}

httplib::Server::HandlerResponse SiteServer::State::Handle(const httplib::Request& request,
                                                           httplib::Response& response) {
    using Handled = httplib::Server::HandlerResponse;
    // The site sends its bytes as they are: httplib would compress text for a client that
    // accepts gzip or brotli, so that header is dropped. The request object is httplib's own
    // mutable one, handed to this handler as const.
    const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");

    const RequestRecord record{request.method, request.target, request.get_header_value("Host"),
                               request.get_header_value("Accept-Language"),
                               request.get_header_value("Cookie")};
    std::function<void(const RequestRecord&)> notify;
    {
        std::lock_guard lock(mutex);
        requests.push_back(record);
        notify = observer;
        if (!setCookie.empty()) response.set_header("Set-Cookie", setCookie);
    }
    if (notify) notify(record);

    const FaultSetting fault = FaultFor(request.target);
    const std::string html(pages::kHtmlType);
    switch (fault.fault) {
        case Fault::Hang: {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return stopping.load(); });
            response.status = 503;
            response.set_content(pages::Error(503, "Service Unavailable", request.target), html);
            return Handled::Handled;
        }
        case Fault::NotFound:
            response.status = 404;
            response.set_content(pages::Error(404, "Not Found", request.target), html);
            return Handled::Handled;
        case Fault::ServerError:
            response.status = 500;
            response.set_content(pages::Error(500, "Internal Server Error", request.target), html);
            return Handled::Handled;
        case Fault::NoContent:
            response.status = 204;
            return Handled::Handled;
        case Fault::RedirectLoop:
        case Fault::RedirectTo: {
            const std::string& location =
                fault.fault == Fault::RedirectTo ? fault.argument : request.target;
            response.set_redirect(location, 302);
            response.set_content(pages::Error(302, "Found", location), html);
            return Handled::Handled;
        }
        case Fault::None:
        case Fault::Drip:
        case Fault::Reset:
        case Fault::Huge:
            break;
    }

    Answer answer = Resolve(request.target);
    response.status = answer.status;
    if (fault.fault == Fault::None || (fault.fault == Fault::Drip && answer.body.empty())) {
        response.set_content(answer.body, answer.type);
        return Handled::Handled;
    }

    if (fault.fault == Fault::Drip) {
        auto body = std::make_shared<const std::string>(std::move(answer.body));
        response.set_content_provider(
            body->size(), answer.type,
            [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (stopping || !sink.write(body->data() + offset, 1)) return false;
                if (offset + 1 < body->size() && WaitForStop(1s)) return false;
                return true;
            });
        return Handled::Handled;
    }

    if (fault.fault == Fault::Reset) {
        // At least two bytes, so that part of the body is sent and part is not.
        auto body = std::make_shared<std::string>(std::move(answer.body));
        if (body->size() < 2) body->resize(2, ' ');
        const std::size_t sent = body->size() / 2;
        response.set_content_provider(
            body->size(), answer.type,
            [body, sent, localPort = request.local_port, remoteAddress = request.remote_addr,
             remotePort = request.remote_port](std::size_t, std::size_t, httplib::DataSink& sink) {
                if (sink.write(body->data(), sent)) {
                    const int fd = FindConnectionSocket(localPort, remoteAddress, remotePort);
                    if (fd >= 0) ResetConnection(fd);
                }
                return false;  // httplib closes the connection
            });
        return Handled::Handled;
    }

    // Fault::Huge: the normal body over and over, in pieces that are whole copies of it.
    std::string pattern = answer.body.empty() ? std::string("\n") : std::move(answer.body);
    auto piece = std::make_shared<std::string>();
    while (piece->size() < kHugePiece) *piece += pattern;
    response.set_chunked_content_provider(answer.type, [this, piece](std::size_t offset,
                                                                     httplib::DataSink& sink) {
        if (stopping) return false;
        const std::uint64_t left = kHugeBodySize - offset;
        if (left == 0) {
            sink.done();
            return true;
        }
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(piece->size(), left));
        return sink.write(piece->data(), size);
    });
    return Handled::Handled;
}

SiteServer::SiteServer(std::string bindAddress, int port) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.bindAddress = std::move(bindAddress);
    s.port = port;

    const std::string html(pages::kHtmlType);
    s.content["/go.txt"] = {Utf8ToGbk(kNoticeUtf8), "text/plain"};
    s.content["/bt.txt"] = {Utf8ToGbk(kTitleUtf8), "text/plain"};
    for (int id = 1; id <= 3; ++id)
        s.content["/count/count.asp?id=" + std::to_string(id)] = {{}, "text/html", id};
    s.content["/LIve.Asp"] = {pages::Live(), html};
    s.content["/"] = {pages::Guide(), html};
    s.content["/gg02.htm"] = {pages::Adverts(), html};
    s.content["/gg.htm"] = {pages::Announcements(), html};
    s.content["/lx.htm"] = {pages::Contact(), html};
    for (ChannelFile& file : ChannelFiles())
        s.content[file.target] = {std::move(file.bytes), std::move(file.type)};

    s.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // httplib's default also sets SO_REUSEPORT, which would let a second server share a port
    // that is in use; only SO_REUSEADDR is wanted.
    s.server.set_socket_options([&s](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        s.listenSocket = sock;
    });
    s.server.set_keep_alive_timeout(kKeepAliveSeconds);
    s.server.set_write_timeout(kWriteTimeoutSeconds, 0);
    s.server.set_pre_routing_handler(
        [&s](const httplib::Request& request, httplib::Response& response) {
            return s.Handle(request, response);
        });
}

SiteServer::~SiteServer() {
    Stop();
}

bool SiteServer::Start() {
    State& s = *state_;
    int requestedPort = 0;
    {
        std::lock_guard lock(s.mutex);
        if (s.started || s.stopping) return false;
        s.started = true;
        requestedPort = s.port;
    }
    int port = -1;
    if (requestedPort == 0)
        port = s.server.bind_to_any_port(s.bindAddress);
    else if (s.server.bind_to_port(s.bindAddress, requestedPort))
        port = requestedPort;
    if (port <= 0) return false;
    listen(s.listenSocket, kListenBacklog);  // listening again only raises the backlog
    {
        std::lock_guard lock(s.mutex);
        s.port = port;
    }
    s.listener = std::thread([&s] {
        s.server.listen_after_bind();
        s.listenerEnded = true;
    });
    while (!s.server.is_running() && !s.listenerEnded) std::this_thread::sleep_for(1ms);
    return s.server.is_running();
}

void SiteServer::Stop() {
    State& s = *state_;
    std::lock_guard stopLock(s.stopMutex);
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.released.notify_all();
    s.server.stop();
    if (s.listener.joinable()) s.listener.join();
}

int SiteServer::Port() const {
    std::lock_guard lock(state_->mutex);
    return state_->port;
}

std::string SiteServer::BaseUrl() const {
    const std::string& address = state_->bindAddress;
    const bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(Port());
}

void SiteServer::SetCookie(std::string setCookie) {
    std::lock_guard lock(state_->mutex);
    state_->setCookie = std::move(setCookie);
}

std::vector<RequestRecord> SiteServer::Requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

void SiteServer::ClearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

void SiteServer::SetRequestObserver(std::function<void(const RequestRecord&)> observer) {
    std::lock_guard lock(state_->mutex);
    state_->observer = std::move(observer);
}

int SiteServer::Hits(int counterId) const {
    if (counterId < 1 || counterId > 3) return -1;
    std::lock_guard lock(state_->mutex);
    return state_->counters[static_cast<std::size_t>(counterId - 1)];
}

void SiteServer::SetBody(const std::string& key, std::string bytes, std::string contentType) {
    std::lock_guard lock(state_->mutex);
    state_->content[key] = {std::move(bytes), std::move(contentType)};
}

void SiteServer::SetFault(const std::string& key, Fault fault, std::string argument) {
    std::lock_guard lock(state_->mutex);
    state_->faults[key] = {fault, std::move(argument)};
}

void SiteServer::SetAllFaults(Fault fault, std::string argument) {
    std::lock_guard lock(state_->mutex);
    state_->faults.clear();
    state_->siteFault = {fault, std::move(argument)};
}

}  // namespace quorin::site
