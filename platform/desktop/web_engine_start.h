// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QCoreApplication;

namespace quorin {

// The language of the engine's own texts (error pages, form controls, dialogs); the pages are
// asked for in it too (the web profile's kAcceptLanguage). The site is Chinese, and so is the
// portal, whatever the desktop's locale.
inline constexpr char kEngineLanguage[] = "zh-CN";

// What a page's media buffers (Media Source Extensions) may hold, in MB, video and audio. Past
// it the engine drops what has been played first, so a site's player that keeps everything it
// played (hls.js does, by default) cannot grow the portal for as long as it plays. A minute of
// the highest-rate stream the site sends (HD at 2.5 Mbit/s: 19 MB; audio at up to 512 kbit/s:
// 3.8 MB) still fits ahead of what plays.
inline constexpr int kMediaVideoBufferMb = 24;
inline constexpr int kMediaAudioBufferMb = 4;

// The switches the web engine is started with (QTWEBENGINE_CHROMIUM_FLAGS), assembled here and
// nowhere else: the portal's own first, then those the user had already put in the variable,
// kept as they were. A switch the user set is not added again, so `--lang=en-US` of the user's
// stays the only language switch.
QByteArray EngineSwitches(QByteArrayView userSwitches, bool hasGpu);

// Prepares what the web engine reads when it starts: its switches, its sandbox, the software
// paths when there is no GPU. Call before the QApplication is made.
void PrepareWebEngine();

// Qt's and the web engine's Chinese texts (message boxes, JavaScript dialogs, the page's
// context menu entries), installed on the application. Returns how many of the two catalogues
// were found; a missing one leaves those texts in English.
int InstallChineseTranslations(QCoreApplication& app);

}  // namespace quorin
