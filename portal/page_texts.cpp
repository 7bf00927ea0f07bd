// SPDX-License-Identifier: MIT
#include "app/page_texts.h"

namespace quorin {

const PageTexts& WebPageTexts() {
    static constexpr PageTexts kTexts{
        .waiting = "无法连接到网站。\n将在 %1 秒后自动重试。",
        .reconnecting = "正在重新连接……",
        .retryNow = "立即重试",
        .crashed = "此网页已崩溃。",
        .reloadCrashed = "重新加载",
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
        .dialogFromSite = "来自 %1 的网页消息",
        .dialogFromPage = "来自网页的消息",
        .dialogFromEmbedded = "此网页中嵌入的网页显示",
        .dialogLeaveQuestion = "确定要离开此网页吗？您所做的更改可能不会保存。",
        .dialogOk = "确定",
        .dialogLeave = "离开",
        .dialogCancel = "取消",
    };
    return kTexts;
}

}  // namespace quorin
