// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "app/text.h"

namespace quorin {

class UiHost;

// Server notice and title. Each line is read again later while the site does not answer.
void OnMainWindowCreated(UiHost& host);
void ShowNotice(UiHost& host);
void ShowTitle(UiHost& host);

// Online count.
void OnCountTimer(UiHost& host);
void OnCountButtonClicked(UiHost& host);
void CountWorker(UiHost& host);
Text ExtractCounterValue(const Text& page);

// The message a help or sponsor entry of the popup menu shows; the contact details in the
// texts are this build's site constants. Texts break lines with "\r\n".
struct MenuMessage {
    std::string_view entry;  // the menu entry (control_names.h)
    const char* title;
    const char* text;
};
std::span<const MenuMessage> MenuMessages();

// Title buttons, popup menu and information messages.
void OnMenuSkinEvent(UiHost& host, std::int32_t, std::int32_t);
void OnHomeButtonClicked(UiHost& host);
void OnMenuButtonClicked(UiHost& host);
void OnMinimizeButtonClicked(UiHost& host);
void OnMenuQqGroupHelp(UiHost& host);
void OnMenuMailHelp(UiHost& host);
void OnMenuForumHelp(UiHost& host);
void OnMenuTenpaySponsor(UiHost& host);
void OnMenuAdClickSponsor(UiHost& host);

}  // namespace quorin
