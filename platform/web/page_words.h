// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "app/page_texts.h"

namespace quorin {

// What the portal's pages say of their own (PageTexts, GBK as every text of the core), in
// Unicode: converted once, by the web room, and handed to each part that shows them (the
// recovery notice, the stage's full-screen hint and mini player, the page dialogs). The fields
// are PageTexts' own: see there what each says.
struct PageWords {
    QString waiting, reconnecting, retryNow;
    QString crashed, reloadCrashed;
    QString leaveFullScreen;
    QString miniPlayer;
    QString miniPlayerBack, miniPlayerBackTip;
    QString miniPlayerOnTop, miniPlayerOnTopTip;
    QString miniPlayerMute, miniPlayerMuteTip;
    QString miniPlayerClose, miniPlayerCloseTip;
    QString dialogFromSite, dialogFromPage, dialogFromEmbedded;
    QString dialogLeaveQuestion;
    QString dialogOk, dialogLeave, dialogCancel;
};

PageWords PageWordsOf(const PageTexts& texts);

}  // namespace quorin
