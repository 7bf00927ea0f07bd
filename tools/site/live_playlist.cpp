// SPDX-License-Identifier: MIT
#include "tools/site/live_playlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace quorin::site {
namespace {

struct Segment {
    std::string uri;
    double duration = 0;
};

struct Channel {
    std::string map;  // the EXT-X-MAP line
    std::vector<Segment> segments;
    double length = 0;  // of one pass, in seconds
};

Channel Parse(const std::string& playlist) {
    Channel channel;
    std::istringstream lines(playlist);
    double duration = -1;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#EXT-X-MAP:", 0) == 0) {
            channel.map = line;
        } else if (line.rfind("#EXTINF:", 0) == 0) {
            duration = std::atof(line.c_str() + 8);
        } else if (!line.empty() && line[0] != '#' && duration > 0) {
            channel.segments.push_back({line, duration});
            channel.length += duration;
            duration = -1;
        }
    }
    return channel;
}

}  // namespace

std::string LivePlaylist(const std::string& channelPlaylist, double elapsedSeconds, int window) {
    const Channel channel = Parse(channelPlaylist);
    if (channel.segments.empty() || channel.length <= 0 || window < 1) return {};
    const long count = static_cast<long>(channel.segments.size());
    // The segment on air, counted from the start's: whole passes, then the segment of this pass
    // the time falls in.
    const double elapsed = std::max(0.0, elapsedSeconds);
    const long passes = static_cast<long>(std::floor(elapsed / channel.length));
    double into = elapsed - static_cast<double>(passes) * channel.length;
    long index = 0;
    while (index + 1 < count &&
           into >= channel.segments[static_cast<std::size_t>(index)].duration) {
        into -= channel.segments[static_cast<std::size_t>(index)].duration;
        ++index;
    }
    const long onAir = passes * count + index + window - 1;
    const long first = onAir - window + 1;

    double longest = 0;
    for (const Segment& segment : channel.segments) longest = std::max(longest, segment.duration);
    std::ostringstream out;
    out << "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:"
        << static_cast<long>(std::ceil(longest)) << "\n#EXT-X-MEDIA-SEQUENCE:" << first
        << "\n#EXT-X-DISCONTINUITY-SEQUENCE:" << first / count << "\n"
        << channel.map << "\n";
    char duration[32];
    for (long sequence = first; sequence <= onAir; ++sequence) {
        const Segment& segment = channel.segments[static_cast<std::size_t>(sequence % count)];
        if (sequence != first && sequence % count == 0) out << "#EXT-X-DISCONTINUITY\n";
        std::snprintf(duration, sizeof duration, "%.6f", segment.duration);
        out << "#EXTINF:" << duration << ",\n" << segment.uri << "\n";
    }
    return out.str();
}

}  // namespace quorin::site
