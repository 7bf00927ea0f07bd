// SPDX-License-Identifier: MIT
#include "app/page_notice.h"

namespace quorin {

// Hands out the retry notice texts as a reference to one compile-time constant with static
// lifetime.
const PageRetryNotice& PageRetryNoticeTexts() {
    static constexpr PageRetryNotice kNotice{
        .waiting = "无法连接到网站。\n将在 %1 秒后自动重试。",
        .reconnecting = "正在重新连接……",
        .retryNow = "立即重试",
    };
    return kNotice;
}

}  // namespace quorin
