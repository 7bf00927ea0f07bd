// SPDX-License-Identifier: MIT
#pragma once

namespace quorin {

// What a page's media is doing, across all of its frames, whatever their origin. The page's
// media is the first element that plays, or else the first with something to play; the main
// frame's elements come first, then those of its frames in the order they first reported.
struct PageMediaState {
    enum class Playback { Stopped, Paused, Playing };
    Playback playback = Playback::Stopped;  // Stopped: no media at all
    double volume = 1.0;                    // 0 to 1
    bool video = false;                     // a video, not sound alone
    double position = 0;                    // its currentTime, in seconds
    double frameRate = 0;                   // a video's frames a second, 0 while not known

    bool operator==(const PageMediaState&) const = default;
};

}  // namespace quorin
