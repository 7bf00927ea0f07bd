// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>

#include "app/text.h"

namespace quorin {

// Bounds of one read. A hung or hostile site must not hold the window for long: the portal
// makes two reads on the user-interface thread while it opens.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{2000};
    std::chrono::milliseconds totalTimeout{2000};
    std::size_t maxBodyBytes = 1 << 20;
    long maxRedirects = 5;
};

// GET of an http or https URL given as GBK bytes (bytes outside ASCII are percent-encoded).
// Returns the whole body of a 2xx answer; empty on any failure, which is not reported.
// Safe to call from any thread.
Bytes HttpReadFile(const Text& url, const HttpLimits& limits = {});

}  // namespace quorin
