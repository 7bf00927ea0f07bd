// SPDX-License-Identifier: MIT
#include "platform/web/page_words.h"

#include "platform/qt/gbk.h"

namespace quorin {

PageWords PageWordsOf(const PageTexts& texts) {
    return {.waiting = FromGbk(texts.waiting),
            .reconnecting = FromGbk(texts.reconnecting),
            .retryNow = FromGbk(texts.retryNow),
            .crashed = FromGbk(texts.crashed),
            .reloadCrashed = FromGbk(texts.reloadCrashed),
            .leaveFullScreen = FromGbk(texts.leaveFullScreen),
            .miniPlayer = FromGbk(texts.miniPlayer),
            .miniPlayerBack = FromGbk(texts.miniPlayerBack),
            .miniPlayerBackTip = FromGbk(texts.miniPlayerBackTip),
            .miniPlayerOnTop = FromGbk(texts.miniPlayerOnTop),
            .miniPlayerOnTopTip = FromGbk(texts.miniPlayerOnTopTip),
            .miniPlayerMute = FromGbk(texts.miniPlayerMute),
            .miniPlayerMuteTip = FromGbk(texts.miniPlayerMuteTip),
            .miniPlayerClose = FromGbk(texts.miniPlayerClose),
            .miniPlayerCloseTip = FromGbk(texts.miniPlayerCloseTip),
            .dialogFromSite = FromGbk(texts.dialogFromSite),
            .dialogFromPage = FromGbk(texts.dialogFromPage),
            .dialogFromEmbedded = FromGbk(texts.dialogFromEmbedded),
            .dialogLeaveQuestion = FromGbk(texts.dialogLeaveQuestion),
            .dialogOk = FromGbk(texts.dialogOk),
            .dialogLeave = FromGbk(texts.dialogLeave),
            .dialogCancel = FromGbk(texts.dialogCancel)};
}

}  // namespace quorin
