// SPDX-License-Identifier: MIT
#include "platform/web/page_recovery.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdlib>

#include "platform/qt/retry_timer.h"

namespace quorin {

bool IsNetworkFailure(QWebEngineLoadingInfo::ErrorDomain domain, int errorCode) {
    using Info = QWebEngineLoadingInfo;
    if (domain == Info::HttpStatusCodeDomain) return errorCode >= 500 && errorCode <= 599;
    if (domain == Info::DnsErrorDomain) return true;
    // The engine's network error numbers (negative in the engine, either sign accepted here).
    static constexpr int kTransient[] = {
        7,    // timed out
        21,   // network changed
        100,  // connection closed
        101,  // connection reset
        102,  // connection refused
        103,  // connection aborted
        104,  // connection failed
        105,  // name not resolved
        106,  // internet disconnected
        109,  // address unreachable
        118,  // connection timed out
        137,  // name resolution failed
        324,  // empty response
    };
    if (domain != Info::InternalErrorDomain && domain != Info::ConnectionErrorDomain &&
        domain != Info::HttpErrorDomain)
        return false;
    return std::ranges::find(kTransient, std::abs(errorCode)) != std::end(kTransient);
}

PageRecovery::PageRecovery(QWebEngineView* view, const PageWords& words)
    : QObject(view),
      view_(view),
      waiting_(words.waiting),
      reconnecting_(words.reconnecting),
      retry_(new RetryTimer(this)),
      notice_(new QWidget(view)),
      message_(new QLabel(notice_)) {
    notice_->setObjectName(QString::fromLatin1(kNoticeName));
    notice_->setAutoFillBackground(true);
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    notice_->setPalette(palette);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    auto* button = new QPushButton(words.retryNow, notice_);
    button->setObjectName(QString::fromLatin1(kRetryNowName));
    auto* layout = new QVBoxLayout(notice_);
    layout->addStretch();
    layout->addWidget(message_);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch();
    notice_->hide();
    connect(button, &QPushButton::clicked, this, &PageRecovery::retryNow);

    countdown_.setInterval(1000);
    connect(&countdown_, &QTimer::timeout, this, &PageRecovery::updateNotice);
    connect(retry_, &RetryTimer::changed, this, &PageRecovery::updateNotice);
    connect(view->page(), &QWebEnginePage::loadingChanged, this, &PageRecovery::loadingChanged);
    view->installEventFilter(this);
}

void PageRecovery::retryNow() {
    retry_->runNow();
}

bool PageRecovery::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) notice_->setGeometry(view_->rect());
    return QObject::eventFilter(watched, event);
}

void PageRecovery::loadingChanged(const QWebEngineLoadingInfo& info) {
    // The engine's own error page loads after a failure; it is not a load of the page.
    if (info.isErrorPage() && info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            reloading_ = std::exchange(ownReload_, false);
            if (!reloading_) {
                // Somewhere else, or the same page asked for anew: the try waiting is dropped.
                retry_->reset();
                notice_->hide();
            }
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            reloading_ = false;
            retry_->reset();
            notice_->hide();
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            reloading_ = false;
            notice_->hide();
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            reloading_ = false;
            if (!IsNetworkFailure(info.errorDomain(), info.errorCode())) {
                retry_->reset();
                notice_->hide();
                break;
            }
            retry_->schedule([this] { reload(); });
            showNotice();
            break;
    }
    updateNotice();
}

void PageRecovery::reload() {
    ownReload_ = true;
    reloading_ = true;
    updateNotice();
    view_->reload();
}

void PageRecovery::showNotice() {
    notice_->setGeometry(view_->rect());
    notice_->show();
    notice_->raise();
}

void PageRecovery::updateNotice() {
    if (reloading_) {
        message_->setText(reconnecting_);
    } else if (retry_->pending()) {
        const auto seconds = (retry_->remaining().count() + 999) / 1000;
        message_->setText(waiting_.arg(std::max<long long>(seconds, 1)));
    }
    const bool counting = retry_->pending() && notice_->isVisible();
    if (counting && !countdown_.isActive()) countdown_.start();
    if (!counting) countdown_.stop();
}

}  // namespace quorin
