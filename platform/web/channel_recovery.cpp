// SPDX-License-Identifier: MIT
#include "platform/web/channel_recovery.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>

#include "platform/web/heard_page.h"
#include "platform/web/page_media.h"
#include "platform/web/portal_web_view.h"

namespace quorin {

void ChannelProgress::observe(const PageMediaState& state, Clock::time_point now) {
    const bool playing = state.video && state.playback == PageMediaState::Playback::Playing;
    if (!playing) {
        playing_ = false;
        return;
    }
    if (!playing_) {
        // Starts or goes on after a pause: the wait for it to move starts now.
        playing_ = true;
        position_ = state.position;
        since_ = now;
        return;
    }
    if (state.position != position_) {
        moved_ = true;
        position_ = state.position;
        since_ = now;
    }
}

void ChannelProgress::restart() {
    *this = ChannelProgress();
}

std::optional<ChannelProgress::Clock::time_point> ChannelProgress::stalledSince() const {
    if (!playing_ || !moved_) return std::nullopt;
    return since_;
}

ChannelRecovery::ChannelRecovery(PortalWebView* view, HeardPage& heard, Limits limits)
    : QObject(view), view_(view), limits_(limits), heard_(&heard) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ChannelRecovery::check);
    QWebEnginePage* page = view->page();
    connect(view->media(), &PageMedia::stateChanged, this, &ChannelRecovery::observe);
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        progress_.restart();
        schedule();
    });
    // A stalled page that was neither seen nor heard is looked at again when it is.
    connect(page, &QWebEnginePage::visibleChanged, this, &ChannelRecovery::schedule);
    connect(&heard, &HeardPage::heardPageChanged, this, &ChannelRecovery::schedule);
    connect(view, &PortalWebView::rendererCrashed, this, &ChannelRecovery::rendererCrashed);
}

// Nothing of the dead document plays any more; the next load starts the watch anew.
void ChannelRecovery::rendererCrashed() {
    progress_.restart();
    schedule();
}

void ChannelRecovery::observe() {
    progress_.observe(view_->media()->state(), ChannelProgress::Clock::now());
    schedule();
}

// The timer fires when the video will have stood still long enough, or when the last reload
// is far enough back; it is off while nothing is stalled.
void ChannelRecovery::schedule() {
    const std::optional<ChannelProgress::Clock::time_point> since = progress_.stalledSince();
    if (!since || !inCharge()) {
        timer_.stop();
        return;
    }
    auto due = *since + limits_.stalled;
    if (lastReload_) due = std::max(due, *lastReload_ + limits_.between);
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(due - ChannelProgress::Clock::now());
    // Never a timer of period 0 (it would fire on every pass of the event loop).
    timer_.start(std::max(wait, std::chrono::milliseconds(1)));
}

void ChannelRecovery::check() {
    const auto now = ChannelProgress::Clock::now();
    const std::optional<ChannelProgress::Clock::time_point> since = progress_.stalledSince();
    if (!since || !inCharge()) return;
    if (now - *since < limits_.stalled || (lastReload_ && now - *lastReload_ < limits_.between)) {
        schedule();
        return;
    }
    probe();
}

// The page is seen or heard, and its renderer is up: a crashed page is the view's to reload.
bool ChannelRecovery::inCharge() const {
    if (view_->crashed()) return false;
    const QWebEnginePage* page = view_->page();
    return page->isVisible() || (heard_ && heard_->heardPage() == page);
}

// A plain GET of the page's address, off the user-interface thread's time: the answer's
// status is all that counts, so the body is not read.
void ChannelRecovery::probe() {
    if (probe_) return;
    // A network access manager of the check's own rather than the program's HTTP client
    // (HttpGet, platform/http), which cannot serve this as well:
    //   - HttpGet waits until the whole answer is in, so it must run on a worker, and the
    //     program's workers start only through its ProcessLife, which the web room is not
    //     handed: giving it one changes how every room is made (the entry and the test
    //     suites). A thread of the check's own would be a second place where workers run,
    //     one the tests' process does not join, whose answer would have to find its way back
    //     to a check that may be gone, in an application that may be ending.
    //   - HttpGet reads the body whole and refuses an answer over its cap (1 MiB): a live page
    //     that large would pass for one that does not answer, and every check would hold the
    //     transfer open to its end, where the status line is all it needs.
    //   - The web ring reaches the HTTP client only through the widget host (the layering
    //     check, tests/layering).
    // This manager asks from the user-interface thread's own event loop and never waits there,
    // lets the answer go at its first byte, goes with the check (its child, and the reply with
    // it), is bounded by probeTimeout, and takes its proxy from Qt's system configuration: the
    // environment's http_proxy, https_proxy and no_proxy, as the pages do, and none for the
    // machine itself, as HttpGet.
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(view_->url());
    request.setTransferTimeout(static_cast<int>(limits_.probeTimeout.count()));
    probe_ = network_->get(request);
    connect(probe_, &QNetworkReply::readyRead, this, &ChannelRecovery::probeAnswered);
    connect(probe_, &QNetworkReply::finished, this, &ChannelRecovery::probeAnswered);
}

void ChannelRecovery::probeAnswered() {
    QNetworkReply* reply = probe_;
    if (!reply) return;
    probe_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answers = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    const std::optional<ChannelProgress::Clock::time_point> since = progress_.stalledSince();
    if (!answers || !since || !inCharge()) {
        // Asked again after another while, as long as it stays stalled.
        if (since) timer_.start(limits_.stalled);
        return;
    }
    lastReload_ = ChannelProgress::Clock::now();
    progress_.restart();
    view_->reload();
}

}  // namespace quorin
