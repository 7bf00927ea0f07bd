// SPDX-License-Identifier: MIT
#pragma once

#include <QWebEngineScript>
#include <functional>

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

// What a page's media is doing, as far as its main frame and the frames of the same origin
// show it. The page's media is the first element that plays, or else the first with something
// to play.
struct PageMediaState {
    enum class Playback { Stopped, Paused, Playing };
    Playback playback = Playback::Stopped;  // Stopped: no media at all
    double volume = 1.0;                    // 0 to 1
};

// Acting on a page's media, from outside the page (the desktop's media controls). They reach
// the main frame and the frames of the same origin.
void PlayPageMedia(QWebEnginePage* page);
void PausePageMedia(QWebEnginePage* page);
void SetPageMediaVolume(QWebEnginePage* page, double volume);
// Calls `done` with the state once the page answers (Stopped when the page is deleted first).
void QueryPageMedia(QWebEnginePage* page, std::function<void(PageMediaState)> done);

}  // namespace quorin
