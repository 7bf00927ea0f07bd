// SPDX-License-Identifier: MIT
#pragma once

namespace quorin {

class UiHost;

// About window.
void OnMenuAbout(UiHost& host);
void OnAboutOkClicked(UiHost& host);
void OnAboutCloseClicked(UiHost& host);

// Exit confirmation.
void OnCloseButtonClicked(UiHost& host);
void OnMenuExit(UiHost& host);
void OnExitConfirmClicked(UiHost& host);
void OnExitCancelClicked(UiHost& host);
void OnExitCloseClicked(UiHost& host);

}  // namespace quorin
