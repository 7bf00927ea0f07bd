// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/text.h"

namespace quorin {

// Bounds of one read. A hung or hostile site must not keep the status strip empty for long:
// the portal reads the notice and the title text one after the other while it opens (on a
// worker, so the window is up at once), so each is cut off after totalTimeout, connect time
// included: both lines are settled within about 4 s even against a site that accepts the
// connection and never answers. The connect bound equals the total one because a site that is
// slow to accept is as harmful as one that is slow to answer; on a working site both take a few
// tens of milliseconds. The files read are small texts and counter pages, so 1 MiB is far more
// than any real answer and still harmless to hold in memory; it is counted after gzip/deflate
// decoding. Five redirects allow http -> https and a change of host with room to spare while
// still ending a redirect loop quickly.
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
               // timed out, reset or cut short, nothing sent, or a 5xx status
};

struct HttpResult {
    Bytes body;  // the whole body of a 2xx answer, zero bytes included; empty otherwise
    HttpOutcome outcome = HttpOutcome::NoAnswer;
};

// GET of an http or https URL given as GBK bytes (bytes outside ASCII are percent-encoded).
// Redirects are followed only to http or https. Safe to call from any thread.
HttpResult HttpGet(const Text& url, const HttpLimits& limits = {});

}  // namespace quorin
