// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace quorin {

// What the portal's web pages say of their own. GBK, as every text of the core.
struct PageTexts {
    // Over a page waiting to be loaded again after a load failed for want of a network.
    std::string_view waiting;       // "%1" stands for the seconds left
    std::string_view reconnecting;  // while it loads again
    std::string_view retryNow;      // the button that loads it at once
    // A moment after a page went full screen: how to leave.
    std::string_view leaveFullScreen;
};

const PageTexts& WebPageTexts();

}  // namespace quorin
