// SPDX-License-Identifier: MIT
#include "platform/web/full_screen_window.h"

#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "platform/qt/controls/controls.h"
#include "platform/web/portal_web_view.h"

namespace quorin {

FullScreenWindow::FullScreenWindow(QWidget* owner, QString hint, std::function<void()> leave)
    : BorrowingWindow(owner, owner, std::move(leave)), hint_(std::move(hint)) {
    setObjectName(QStringLiteral("fullScreenWindow"));
}

void FullScreenWindow::showOver(QWidget* owner) {
    if (QScreen* screen = owner ? owner->screen() : nullptr) setGeometry(screen->geometry());
    showFullScreen();
    activateWindow();
    if (view()) view()->setFocus();
    showHint();
}

void FullScreenWindow::showHint() {
    if (hint_.isEmpty()) return;
    auto* hint = new QLabel(hint_, this);
    hint->setObjectName(QStringLiteral("fullScreenHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = hint->font();
    font.setFamilies(QStringList{font.family()} + CjkFallbackFaces());
    font.setPixelSize(16);
    hint->setFont(font);
    hint->setStyleSheet(QStringLiteral(
        "QLabel { color: #ffffff; background-color: rgba(24, 24, 24, 200);"
        " border: 1px solid rgba(255, 255, 255, 96); border-radius: 6px; padding: 10px 20px; }"));
    hint->adjustSize();
    hint->move((width() - hint->width()) / 2, height() / 10);
    hint->show();
    hint->raise();
    QTimer::singleShot(kHintFor, hint, &QObject::deleteLater);
}

}  // namespace quorin
