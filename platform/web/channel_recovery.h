// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

#include "platform/web/page_media_state.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quorin {

class HeardPage;
class PortalWebView;

// A page's media as it goes on: whether the page's video, which has played since the document
// loaded and is not paused, has stopped moving, and since when. Fed with each state the page
// reports (PageMedia); the page reports its position about once a second while it moves and
// nothing while it is stuck.
class ChannelProgress {
  public:
    using Clock = std::chrono::steady_clock;

    void observe(const PageMediaState& state, Clock::time_point now);
    // A new document: nothing has played yet.
    void restart();
    // Since when the video has not moved; none while it moves, while it is paused or ended,
    // when it has not moved since the document loaded, or when the media is sound alone.
    std::optional<Clock::time_point> stalledSince() const;

  private:
    bool playing_ = false;  // a video, not paused: the position should move
    bool moved_ = false;    // it moved at least once since the document loaded
    double position_ = 0;
    Clock::time_point since_{};  // when it last moved, or started to play
};

// How long ChannelRecovery waits.
struct ChannelRecoveryLimits {
    // Long enough that a player riding out a slow segment or a short network gap is left
    // alone; short enough that someone watching has not given up yet.
    std::chrono::milliseconds stalled{20000};
    // A channel that stalls again at once is not reloaded over and over.
    std::chrono::milliseconds between{60000};
    // A site that does not answer the plain request within this is taken as not answering.
    std::chrono::milliseconds probeTimeout{5000};
};

// Live streams stall (a lost segment, a player that gave up after a network blip) and the
// page then shows a still picture for ever. While the view's page is seen or heard (`heard`
// picks it) and its video has stood still for `stalled` although it was playing
// and nobody paused it, the page's own address is asked for with a plain request; when that
// answers with a 2xx status, the page is loaded again. At most once per `between`; never for
// a page without such a video, nor while its address does not answer (a reload would only
// fail; the request is made again after another `stalled`), nor while its renderer is crashed:
// the last state its dead document reported (playing) means nothing, and the view reloads the
// page itself or leaves it crashed for a person (PortalWebView, CrashStreak).
//
// Limits other than the defaults are for tests.
class ChannelRecovery : public QObject {
    Q_OBJECT
  public:
    using Limits = ChannelRecoveryLimits;

    // Watches `view` for as long as it lives (the recovery is its child).
    ChannelRecovery(PortalWebView* view, HeardPage& heard, Limits limits = {});

  private:
    void observe();
    void schedule();
    void check();
    void probe();
    void probeAnswered();
    void rendererCrashed();
    bool inCharge() const;

    PortalWebView* view_;
    Limits limits_;
    QPointer<HeardPage> heard_;
    ChannelProgress progress_;
    QTimer timer_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> probe_;
    std::optional<ChannelProgress::Clock::time_point> lastReload_;
};

}  // namespace quorin
