// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace quorin {

// What a page of the portal says over itself while it waits to be loaded again after a load
// failed for want of a network. GBK, as every text of the core.
struct PageRetryNotice {
    std::string_view waiting;       // "%1" stands for the seconds left
    std::string_view reconnecting;  // while it loads again
    std::string_view retryNow;      // the button that loads it at once
};

const PageRetryNotice& PageRetryNoticeTexts();

}  // namespace quorin
