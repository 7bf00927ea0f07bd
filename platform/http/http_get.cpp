// SPDX-License-Identifier: MIT
#include "platform/http/http_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "app/product.h"
#include "platform/http/url_bytes.h"

#ifndef CURL_WRITEFUNC_ERROR  // libcurl before 7.87: any count other than the one given fails
#define CURL_WRITEFUNC_ERROR 0
#endif

namespace quorin {

namespace {

constexpr const char* kUserAgent = QUORIN_PROJECT_NAME "/" QUORIN_VERSION;
constexpr const char* kAllowedProtocols = "http,https";

// libcurl must be initialised once per process before any easy handle exists, and
// curl_global_init itself is not safe to call from two threads at once.
bool EnsureCurlInitialised() {
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return initialised;
}

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

struct BodySink {
    Bytes body;
    std::size_t cap = 0;
};

// Receives the body after content decoding. Refuses (and so ends the transfer with an error)
// as soon as the body would exceed the cap: a chunked or compressed answer announces no size
// that CURLOPT_MAXFILESIZE_LARGE could check in advance.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* userData) {
    auto* sink = static_cast<BodySink*>(userData);
    const std::size_t length = size * count;
    if (length > sink->cap - sink->body.size()) return CURL_WRITEFUNC_ERROR;
    try {
        sink->body.append(data, length);
    } catch (...) {
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

long TimeoutMs(std::chrono::milliseconds timeout) {
    // 0 means "no timeout" to libcurl; never let a caller's zero turn the bound off.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1,
                                                               std::numeric_limits<long>::max());
    return static_cast<long>(ms);
}

curl_off_t MaxFileSize(std::size_t maxBodyBytes) {
    // 0 means "no limit" to libcurl; the write callback still refuses any byte in that case.
    const auto largest = static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max());
    return static_cast<curl_off_t>(std::clamp<std::size_t>(maxBodyBytes, 1, largest));
}

// Whether a transfer that did not give a body got no answer at all. A server error is counted
// with them: the site is there but cannot serve now, which passes like an outage. So is a
// proxy that could not be found or reached, or that could not reach the site.
bool Unanswered(CURLcode result, long status) {
    if (result == CURLE_HTTP_RETURNED_ERROR || result == CURLE_OK) return status >= 500;
    switch (result) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_PROXY:
            return true;
        default:
            // Over the cap (refused by the write callback or announced too large), too many
            // redirects, a refused scheme: the site's answer, and it would be the same again.
            return false;
    }
}

// The machine itself, reached without the proxy whatever the route says, as the web engine
// reaches it. Given to libcurl as its list of exceptions, it also keeps libcurl from reading
// no_proxy from the environment.
constexpr const char* kDirectHosts = "localhost,127.0.0.1,::1";

// The deadline is a point on the steady clock: a bound of more than a day is cut to one, which
// no read of a small file comes near, so that adding it to the clock cannot overflow.
std::chrono::milliseconds TotalBound(std::chrono::milliseconds timeout) {
    return std::clamp<std::chrono::milliseconds>(timeout, std::chrono::milliseconds(1),
                                                 std::chrono::hours(24));
}

}  // namespace

HttpResult HttpGet(const Text& url, const HttpLimits& limits, const HttpRoute& route) {
    // Without libcurl nothing was asked of the site; the next try may fare better.
    if (!EnsureCurlInitialised()) return {};
    const EasyHandle handle(curl_easy_init());
    if (!handle) return {};
    CURL* const curl = handle.get();

    BodySink sink;
    sink.cap = limits.maxBodyBytes;

    // Every option here is part of the bounds or of the protocol restriction, so a transfer
    // with any of them missing is not started. The protocols allowed hold for every address,
    // so a redirect to another scheme is refused when it is asked for.
    const bool configured =
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, MaxFileSize(limits.maxBodyBytes)) ==
            CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_NOPROXY, kDirectHosts) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    if (!configured) return {};
    // Optional: without decoders in this libcurl the request just asks for no encoding.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");

    // The redirects are followed here rather than by libcurl, which would take every address
    // through the proxy of the first: each address is asked its own route, as the web engine
    // asks for each request of a page. The bound is on the whole read, so each hop gets what is
    // left of it.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + TotalBound(limits.totalTimeout);
    const long redirectsAllowed = std::max(0L, limits.maxRedirects);
    std::string address = PercentEncodeUrlBytes(url.bytes());
    for (long redirects = 0;; ++redirects) {
        // Set even when it is empty (libcurl's "none"), the proxy keeps libcurl from reading
        // http_proxy, https_proxy and all_proxy from the environment.
        const std::string proxy = route.proxyFor ? route.proxyFor(address) : std::string();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return {{}, HttpOutcome::NoAnswer};
        const bool hopConfigured =
            curl_easy_setopt(curl, CURLOPT_URL, address.c_str()) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                             TimeoutMs(std::min(limits.connectTimeout, left))) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, TimeoutMs(left)) == CURLE_OK;
        if (!hopConfigured) return {};
        sink.body.clear();

        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
        if (result == CURLE_OK && status >= 300 && status <= 399) {
            // Where libcurl would have gone, made absolute; none when the answer names no
            // place, which leaves the 3xx as the site's answer.
            char* next = nullptr;
            if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
                if (redirects == redirectsAllowed) return {{}, HttpOutcome::Refused};
                address = next;
                continue;
            }
        }
        if (result == CURLE_OK && status >= 200 && status <= 299)
            return {std::move(sink.body), HttpOutcome::Body};
        return {{}, Unanswered(result, status) ? HttpOutcome::NoAnswer : HttpOutcome::Refused};
    }
}

}  // namespace quorin
