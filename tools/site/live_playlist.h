// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace quorin::site {

// The channel as a live HLS stream: the channel's own playlist (an on-demand one: EXT-X-MAP and
// its segments) played over and over, as the sliding window of the `window` segments up to the
// one on air `elapsedSeconds` after the start. The window is full from the start, as a live
// stream's is: the stream's first segment (sequence 0, the channel's first) is `window - 1`
// segments before the one on air at the start. Every pass after the first begins with
// EXT-X-DISCONTINUITY (its timestamps start again), and EXT-X-DISCONTINUITY-SEQUENCE counts the
// passes before the window's first segment. Empty when the channel's playlist has no segment.
std::string LivePlaylist(const std::string& channelPlaylist, double elapsedSeconds, int window = 6);

}  // namespace quorin::site
