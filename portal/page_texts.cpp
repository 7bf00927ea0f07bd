// SPDX-License-Identifier: MIT
#include "app/page_texts.h"

namespace quorin {

const PageTexts& WebPageTexts() {
    static constexpr PageTexts kTexts{
        .waiting = "无法连接到网站。\n将在 %1 秒后自动重试。",
        .reconnecting = "正在重新连接……",
        .retryNow = "立即重试",
        .leaveFullScreen = "按 Esc 退出全屏",
        .miniPlayer = "小窗播放",
        .miniPlayerBack = "返回",
        .miniPlayerBackTip = "回到主窗口 (Esc，双击画面)",
        .miniPlayerOnTop = "置顶",
        .miniPlayerOnTopTip = "总在其他窗口之上",
        .miniPlayerMute = "静音",
        .miniPlayerMuteTip = "关闭声音 (Ctrl+M)",
        .miniPlayerClose = "×",
        .miniPlayerCloseTip = "关闭小窗，回到主窗口",
    };
    return kTexts;
}

}  // namespace quorin
