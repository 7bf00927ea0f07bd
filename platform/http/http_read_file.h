// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/text.h"

namespace quorin {

// Bounds of one read. A hung or hostile site must not hold the window for long: the portal
// makes two reads (the notice and the title text) on the user-interface thread while it opens,
// so each is cut off after totalTimeout, connect time included. Two reads of 2 s each leave
// about 2 s of the 6 s in which the window should be up, even against a site that accepts the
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

// GET of an http or https URL given as GBK bytes (bytes outside ASCII are percent-encoded).
// Redirects are followed only to http or https. Returns the whole body of a 2xx answer, zero
// bytes included; empty on any failure (no connection, timeout, non-2xx final status, body over
// the cap), which is not reported. Safe to call from any thread.
Bytes HttpReadFile(const Text& url, const HttpLimits& limits = {});

}  // namespace quorin
