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
    // Over a page whose renderer crashed three times in a row, left so until a person
    // reloads it: what happened, and the button that loads it again.
    std::string_view crashed;
    std::string_view reloadCrashed;
    // A moment after a page went full screen: how to leave.
    std::string_view leaveFullScreen;
    // The live page in a small window of its own: the page menu's entry for it, and the
    // captions and tips of the small window's strip (back to the portal, kept on top, the
    // sound off, closed).
    std::string_view miniPlayer;
    std::string_view miniPlayerBack, miniPlayerBackTip;
    std::string_view miniPlayerOnTop, miniPlayerOnTopTip;
    std::string_view miniPlayerMute, miniPlayerMuteTip;
    std::string_view miniPlayerClose, miniPlayerCloseTip;
    // A page's own dialogs (alert, confirm, prompt, the question before leaving): the title
    // naming the site that asks ("%1" stands for its host) or, without one, the page, or saying
    // that a page embedded in it asks (a frame of another origin than the page's, or of none);
    // the question a page that asks before it is left is shown; the buttons' captions.
    std::string_view dialogFromSite, dialogFromPage, dialogFromEmbedded;
    std::string_view dialogLeaveQuestion;
    std::string_view dialogOk, dialogLeave, dialogCancel;
};

const PageTexts& WebPageTexts();

}  // namespace quorin
