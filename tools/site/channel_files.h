// SPDX-License-Identifier: MIT
#pragma once

// The live channel the stand-in serves under /live/: an HLS playlist of fragmented MP4
// segments (H.264/AAC, made by channel/make_channel.sh when the site is built) and the page's
// player script.

#include <string>
#include <vector>

namespace quorin::site {

struct ChannelFile {
    std::string target;  // "/live/channel.m3u8", "/live/seg0.m4s", ...
    std::string bytes;
    std::string type;
};

// Every file of the channel folder the build made. Empty when the folder can't be read: the
// live page then shows a black player.
std::vector<ChannelFile> ChannelFiles();
// The same for another folder made by make_channel.sh (a larger picture, say), in target order.
std::vector<ChannelFile> ChannelFilesIn(const std::string& folder);

}  // namespace quorin::site
