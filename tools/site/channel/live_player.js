// SPDX-License-Identifier: MIT
// The stand-in's live player. Each <video data-playlist> plays an HLS media playlist of
// fragmented MP4 segments through Media Source Extensions as a live channel: it joins where
// the wall clock says the channel is, plays the playlist over and over, each pass placed right
// after the one before, keeps a few seconds buffered ahead and drops what has been played.
// The element's own attributes decide how it starts (autoplay, muted): the player never calls
// play().
(function () {
    'use strict';

    var AHEAD_SECONDS = 4;    // fetch the next segment while less than this is buffered ahead
    var BEHIND_SECONDS = 10;  // keep this much already played, drop the rest
    var RETRY_MS = 1000;      // after a failed fetch

    function parsePlaylist(text, base) {
        var init = null;
        var segments = [];
        var duration = null;
        text.split(/\r?\n/).forEach(function (line) {
            line = line.trim();
            var map = /^#EXT-X-MAP:.*URI="([^"]+)"/.exec(line);
            var inf = /^#EXTINF:([0-9.]+)/.exec(line);
            if (map) {
                init = new URL(map[1], base).href;
            } else if (inf) {
                duration = parseFloat(inf[1]);
            } else if (line && line[0] !== '#' && duration !== null) {
                segments.push({url: new URL(line, base).href, duration: duration});
                duration = null;
            }
        });
        if (!init || !segments.length) throw new Error('playlist without segments: ' + base);
        return {init: init, segments: segments};
    }

    function fetchOk(url) {
        return fetch(url).then(function (response) {
            if (!response.ok) throw new Error(response.status + ' ' + url);
            return response;
        });
    }

    function play(video) {
        var playlistUrl = new URL(video.dataset.playlist, location.href).href;
        var type = video.dataset.type;
        fetchOk(playlistUrl)
            .then(function (response) { return response.text(); })
            .then(function (text) { stream(video, parsePlaylist(text, playlistUrl), type); })
            .catch(function () { setTimeout(function () { play(video); }, RETRY_MS); });
    }

    function stream(video, list, type) {
        var source = new MediaSource();
        var buffer = null;
        var busy = false;
        var loopSeconds = list.segments.reduce(function (sum, s) { return sum + s.duration; }, 0);
        // The segment the channel is at now, counted from the start of the first pass.
        var next = 0;
        for (var at = (Date.now() / 1000) % loopSeconds; at >= list.segments[next].duration;
             at -= list.segments[next].duration)
            next++;
        var joined = false;

        function append(bytes, offset) {
            buffer.timestampOffset = offset;
            buffer.appendBuffer(bytes);
        }

        function buffered() {
            var ranges = buffer.buffered;
            return ranges.length ? {start: ranges.start(0), end: ranges.end(ranges.length - 1)}
                                 : null;
        }

        function pump() {
            if (busy || buffer.updating || source.readyState !== 'open') return;
            var range = buffered();
            if (range && !joined) {
                // Playback starts where the first segment was placed, not at 0.
                joined = true;
                video.currentTime = range.start;
            }
            var now = video.currentTime;
            if (range && now - range.start > BEHIND_SECONDS + AHEAD_SECONDS) {
                buffer.remove(range.start, now - BEHIND_SECONDS);
                return;
            }
            if (range && range.end - now >= AHEAD_SECONDS) return;
            var pass = Math.floor(next / list.segments.length);
            var segment = list.segments[next % list.segments.length];
            busy = true;
            fetchOk(segment.url)
                .then(function (response) { return response.arrayBuffer(); })
                .then(function (bytes) {
                    busy = false;
                    if (source.readyState !== 'open') return;
                    append(bytes, pass * loopSeconds);
                    next++;
                })
                .catch(function () {
                    setTimeout(function () { busy = false; pump(); }, RETRY_MS);
                });
        }

        source.addEventListener('sourceopen', function () {
            buffer = source.addSourceBuffer(type);
            buffer.addEventListener('updateend', pump);
            fetchOk(list.init)
                .then(function (response) { return response.arrayBuffer(); })
                .then(function (bytes) { append(bytes, 0); })
                .catch(function () { setTimeout(function () { play(video); }, RETRY_MS); });
            setInterval(pump, 500);
        }, {once: true});
        video.src = URL.createObjectURL(source);
    }

    document.querySelectorAll('video[data-playlist]').forEach(play);
})();
