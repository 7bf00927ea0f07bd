// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QWebEngineScript>

#include "platform/web/page_media_state.h"

class QWebEnginePage;

namespace quorin {

// Keeps a page that has never been shown silent: until the page is first visible, in every
// frame, play() is held (its promise settles once the page is shown) and an element's autoplay
// waits; both go ahead when the page is first shown. Added at document creation, in the page's
// own world (it replaces HTMLMediaElement.prototype.play).
//
// The engine offers no simpler hold: a view still loading is always Active for the page
// lifecycle, and an autoplay refused once is never tried again, so freezing the page or
// changing the gesture setting later would not do.
QWebEngineScript HoldMediaUntilShownScript();

// A page's media as the portal sees and drives it (the desktop's media controls, the stalled
// channel's reload). JavaScript run from outside reaches the main frame only, and media often
// sits in a frame of another origin, so a bridge script runs in every frame (in a world of its
// own, out of the page's reach): each frame reports its media to the main frame with
// postMessage and takes the commands the main frame posts down, and the main frame relays to
// the portal over a web channel. Messages carry only fixed commands (play, pause, a volume)
// and plain states, whose shapes are checked on both sides; nothing in a message is run.
//
// The state arrives pushed: at once when playback, volume or the kind of media changes, and
// at most once a second for the position while it plays. It is Stopped after a new load
// until the new document reports.
class PageMedia : public QObject {
    Q_OBJECT
  public:
    // Adds the bridge to a page before it loads (its scripts and its web channel); the bridge
    // lives as the page's child. Once per page (PortalWebView makes it).
    explicit PageMedia(QWebEnginePage* page);

    PageMediaState state() const { return state_; }
    void play();
    void pause();
    void setVolume(double volume);  // clamped to 0..1

  Q_SIGNALS:
    void stateChanged();

  private:
    class Port;
    void report(const PageMediaState& state);

    Port* port_;
    PageMediaState state_;
};

}  // namespace quorin
