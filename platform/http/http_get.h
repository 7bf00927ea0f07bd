// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/text.h"

namespace quorin {

// Bounds of one read. A hung or hostile site must not keep the status strip empty for long:
// the portal reads the notice and the title text one after the other while it opens (on a
// worker, so the window is up at once), so each is cut off after totalTimeout, connect time and
// redirects included: both lines are settled within about 4 s even against a site that accepts
// the connection and never answers. The connect bound equals the total one because a site that
// is slow to accept is as harmful as one that is slow to answer; on a working site both take a
// few tens of milliseconds. The files read are small texts and counter pages, so 1 MiB is far
// more than any real answer and still harmless to hold in memory; it is counted after
// gzip/deflate decoding, for each answer, a redirect's included. Five redirects allow http ->
// https and a change of host with room to spare while still ending a redirect loop quickly.
// A zero or negative timeout is treated as 1 ms (libcurl would read 0 as "no limit"), a
// negative maxRedirects as 0.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{2000};
    std::chrono::milliseconds totalTimeout{2000};
    std::size_t maxBodyBytes = 1 << 20;
    long maxRedirects = 5;
};

// How a read ended. A read that got no answer may succeed later, when the site or the network
// is back; any other end is what the site says and stays so.
enum class HttpOutcome {
    Body,      // a 2xx answer within the bounds (an empty body included)
    Refused,   // the site answered, but not with the file: a status other than 2xx or 5xx,
               // a body over the cap, too many redirects, a redirect to another scheme,
               // a URL that is not http or https
    NoAnswer,  // nothing usable came: refused or failed connection, name not resolved,
               // timed out, reset or cut short, nothing sent, or a 5xx status; the same
               // with the proxy, or a proxy that could not reach the site
};

// Which proxy each read goes through: the one the caller names for each address. libcurl is
// never left to find one in the environment by itself, for it reads that its own way (http_proxy
// but not HTTP_PROXY, its own no_proxy rules, none of the desktop's settings) while the web engine
// takes the pages' proxy from the system's configuration: the status strip and the pages would
// go different ways. The Qt host names the proxy Qt's network configuration gives.
// The machine itself (localhost, 127.0.0.1, ::1) is always reached directly, whatever proxyFor
// says: the web engine never reaches it through a proxy either.
struct HttpRoute {
    // The proxy for one address (the URL as it is sent, percent-encoded) as libcurl takes it:
    // "http://host:port" or "socks5h://host:port" (the proxy looks the site's name up), with
    // "user:password@" before the host, percent-encoded, where the proxy asks for them; empty
    // for none. Asked for the address read and again for each redirect it leads to, since the
    // next address may take another proxy or none, on the thread that reads. Unset: every
    // address is reached directly.
    std::function<std::string(const std::string& url)> proxyFor;
};

struct HttpResult {
    Bytes body;  // the whole body of a 2xx answer, zero bytes included; empty otherwise
    HttpOutcome outcome = HttpOutcome::NoAnswer;
};

// GET of an http or https URL given as GBK bytes (bytes outside ASCII are percent-encoded),
// each address through the proxy the route names for it. Redirects are followed only to http
// or https. Safe to call from any thread.
HttpResult HttpGet(const Text& url, const HttpLimits& limits = {}, const HttpRoute& route = {});

}  // namespace quorin
