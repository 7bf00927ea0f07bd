// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

#include "platform/http/http_get.h"

namespace quorin::testing {

// HttpGet's body: the whole body of a 2xx answer; empty on any failure, which the tests that
// use it read as "nothing arrived".
inline Bytes HttpGetBody(const Text& url, const HttpLimits& limits = {}) {
    HttpResult result = HttpGet(url, limits);
    return result.outcome == HttpOutcome::Body ? std::move(result.body) : Bytes{};
}

}  // namespace quorin::testing
