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
#include "platform/web/portal_web_view.h"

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

PageRecovery::PageRecovery(PortalWebView* view, const PageWords& words)
    : QObject(view),
      view_(view),
      waiting_(words.waiting),
      reconnecting_(words.reconnecting),
      retryCaption_(words.retryNow),
      crashedMessage_(words.crashed),
      reloadCaption_(words.reloadCrashed),
      retry_(new RetryTimer(this)),
      notice_(new QWidget(view)),
      message_(new QLabel(notice_)),
      button_(new QPushButton(retryCaption_, notice_)) {
    notice_->setObjectName(QString::fromLatin1(kNoticeName));
    notice_->setAutoFillBackground(true);
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    notice_->setPalette(palette);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    button_->setObjectName(QString::fromLatin1(kRetryNowName));
    auto* layout = new QVBoxLayout(notice_);
    layout->addStretch();
    layout->addWidget(message_);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addStretch();
    notice_->hide();
    connect(button_, &QPushButton::clicked, this, &PageRecovery::buttonClicked);

    countdown_.setInterval(1000);
    connect(&countdown_, &QTimer::timeout, this, &PageRecovery::updateNotice);
    connect(retry_, &RetryTimer::changed, this, &PageRecovery::updateNotice);
    connect(view->page(), &QWebEnginePage::loadingChanged, this, &PageRecovery::loadingChanged);
    connect(view, &PortalWebView::rendererCrashed, this, &PageRecovery::rendererCrashed);
    view->installEventFilter(this);
}

void PageRecovery::retryNow() {
    retry_->runNow();
}

void PageRecovery::buttonClicked() {
    // A person asks for the crashed page: the view counts its crashes afresh (CrashStreak).
    if (showsCrash_) {
        view_->reload();
        return;
    }
    retryNow();
}

void PageRecovery::rendererCrashed(bool reloading) {
    // The view loads the page again by itself: that load takes over, as any load does.
    if (reloading) return;
    // Nothing may load the page now but a person: a try waiting for the network goes.
    retry_->reset();
    ownReload_ = false;
    reloading_ = false;
    showsCrash_ = true;
    message_->setText(crashedMessage_);
    button_->setText(reloadCaption_);
    showNotice();
    updateNotice();
}

bool PageRecovery::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) notice_->setGeometry(view_->rect());
    return QObject::eventFilter(watched, event);
}

void PageRecovery::loadingChanged(const QWebEngineLoadingInfo& info) {
    // The engine's own error page loads after a failure; it is not a load of the page.
    if (info.isErrorPage() && info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
    if (showsCrash_) {
        // The end of the load the crash broke changes nothing; a new load is a person's.
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) return;
        showsCrash_ = false;
        button_->setText(retryCaption_);
    }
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
