// SPDX-License-Identifier: MIT
#include "app/page_texts.h"

namespace quorin {

const PageTexts& WebPageTexts() {
    static constexpr PageTexts kTexts{
        .waiting = "无法连接到网站。\n将在 %1 秒后自动重试。",
        .reconnecting = "正在重新连接……",
        .retryNow = "立即重试",
        .leaveFullScreen = "按 Esc 退出全屏",
    };
    return kTexts;
}

}  // namespace quorin
