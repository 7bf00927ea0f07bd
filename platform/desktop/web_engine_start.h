// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QCoreApplication;

namespace quorin {

// The language of the engine's own texts (error pages, form controls, dialogs) and of what the
// pages are told the reader prefers. The site is Chinese, and so is the portal, whatever the
// desktop's locale.
inline constexpr char kEngineLanguage[] = "zh-CN";
inline constexpr char kAcceptLanguage[] = "zh-CN,zh;q=0.9";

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
