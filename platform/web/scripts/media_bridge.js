// SPDX-License-Identifier: MIT
// The bridge in every frame, in the portal's own world. Each frame watches its own media and
// reports it to the main frame; the main frame keeps what each frame said, picks the page's
// media, hands its state to the relay (window.quorinMediaBridge.onState) and passes commands
// down to the frame that holds it.
// A frame's report carries the page's secret, which the portal writes into this script and
// only the portal's world can read: a script of the page in a frame (an advert's, say) can't
// report a state. A frame counts once its media has played: before that, what it says of
// paused media is left out (a paused advert is not the page's media).
(function () {
    'use strict';
    var KEY = 'quorinMediaBridge';
    var SECRET = '@QUORIN_BRIDGE_SECRET@';
    var PROGRESS_MS = 1000;  // the position goes up at most this often
    var isTop = window === window.top;
    var STOPPED = {playback: 'stopped', volume: 1, video: false, position: 0, frameRate: 0};
    var RATE_SPAN = 2;  // seconds of a video its frame rate is measured over

    function chosenMedia() {
        var all = document.querySelectorAll('video, audio');
        var withSource = null;
        for (var i = 0; i < all.length; ++i) {
            if (!all[i].paused && !all[i].ended) return all[i];
            if (!withSource && (all[i].currentSrc || all[i].src)) withSource = all[i];
        }
        return withSource;
    }
    // A video's frames a second, from the frames it has decoded (shown or dropped, however
    // many the screen shows) over RATE_SPAN seconds in which it played on at its own pace (its
    // time went as the clock did); 0 until measured. The first span after a start is not
    // counted: the decoder fills its queue ahead then (seen: 27 for a 25 fps channel on a busy
    // machine). A new source forgets the rate.
    var rates = new WeakMap();
    function frameRate(media) {
        if (media.tagName !== 'VIDEO' || !media.getVideoPlaybackQuality) return 0;
        var frames = media.getVideoPlaybackQuality().totalVideoFrames;
        var time = media.currentTime, now = performance.now() / 1000;
        var known = rates.get(media);
        var played = known ? time - known.time : 0;
        if (!known || frames < known.frames || media.paused ||
                Math.abs(played - (now - known.at)) > 0.25) {
            known = {frames: frames, time: time, at: now, warm: false,
                     rate: known && frames >= known.frames ? known.rate : 0};
            rates.set(media, known);
        } else if (played >= RATE_SPAN) {
            if (known.warm)
                known.rate = Math.min(1000, Math.round((frames - known.frames) / played));
            known.warm = true;
            known.frames = frames;
            known.time = time;
            known.at = now;
        }
        return known.rate;
    }
    function describe(media) {
        if (!media) return STOPPED;
        return {playback: media.paused || media.ended ? 'paused' : 'playing',
                volume: media.volume, video: media.tagName === 'VIDEO',
                position: media.currentTime, frameRate: frameRate(media)};
    }
    function validState(s) {
        return s !== null && typeof s === 'object' &&
            (s.playback === 'stopped' || s.playback === 'paused' || s.playback === 'playing') &&
            typeof s.volume === 'number' && s.volume >= 0 && s.volume <= 1 &&
            typeof s.video === 'boolean' && typeof s.position === 'number' &&
            isFinite(s.position) && typeof s.frameRate === 'number' && s.frameRate >= 0 &&
            s.frameRate <= 1000;
    }
    // Whether `next` is news after `last`, sent at `lastAt`: any change but the position at
    // once, the position only after PROGRESS_MS.
    function news(last, next, lastAt) {
        if (!last) return true;
        if (last.playback !== next.playback || last.volume !== next.volume ||
            last.video !== next.video || last.frameRate !== next.frameRate) return true;
        return last.position !== next.position && Date.now() - lastAt >= PROGRESS_MS;
    }
    function act(command, value) {
        var media = chosenMedia();
        if (!media) return;
        if (command === 'play') media.play().catch(function () {});
        else if (command === 'pause') media.pause();
        else if (command === 'volume') media.volume = value;
    }
    function validCommand(d) {
        return (d.command === 'play' || d.command === 'pause' ||
                (d.command === 'volume' && typeof d.value === 'number' && d.value >= 0 &&
                 d.value <= 1));
    }
    function message(data) {
        return data !== null && typeof data === 'object' && typeof data[KEY] === 'string';
    }

    // The main frame: what each frame said, its own first.
    var frames = [];
    var relayed = null, relayedAt = 0;
    function pageMedia() {
        frames = frames.filter(function (f) { return f.source === window || !f.source.closed; });
        var paused = null;
        for (var i = 0; i < frames.length; ++i) {
            if (frames[i].state.playback === 'playing') return frames[i];
            if (!paused && frames[i].state.playback === 'paused') paused = frames[i];
        }
        return paused;
    }
    function pageState() {
        var chosen = pageMedia();
        return chosen ? chosen.state : STOPPED;
    }
    function relay() {
        var bridge = window.quorinMediaBridge;
        var state = pageState();
        if (!bridge.onState || !news(relayed, state, relayedAt)) return;
        relayed = state;
        relayedAt = Date.now();
        bridge.onState(state);
    }
    function received(source, state) {
        var known = frames.find(function (f) { return f.source === source; });
        if (!known) {
            if (source !== window && state.playback !== 'playing') return;
            known = {source: source, state: state};
            frames.push(known);
        }
        known.state = state;
        relay();
    }
    if (isTop) {
        window.quorinMediaBridge = {
            onState: null,
            state: pageState,
            command: function (command, value) {
                if (!validCommand({command: command, value: value})) return;
                var chosen = pageMedia();
                if (!chosen) return;
                if (chosen.source === window) act(command, value);
                else chosen.source.postMessage({quorinMediaBridge: 'command', command: command,
                                                value: value}, '*');
            },
        };
    }

    // Every frame: its own media, reported up.
    var sent = null, sentAt = 0;
    function send(state) {
        sent = state;
        sentAt = Date.now();
        if (isTop) received(window, state);
        else window.top.postMessage({quorinMediaBridge: 'state', state: state, secret: SECRET},
                                    '*');
    }
    function report() {
        var state = describe(chosenMedia());
        if (news(sent, state, sentAt)) send(state);
    }
    ['play', 'playing', 'pause', 'ended', 'emptied', 'loadedmetadata', 'volumechange',
     'timeupdate'].forEach(function (type) { document.addEventListener(type, report, true); });
    window.addEventListener('pagehide', function () { send(STOPPED); });

    // The portal freezes a page nobody sees or hears, and the engine then pauses its media
    // for good; what was playing when the page was frozen plays again when it is woken. The
    // freeze event comes before the engine pauses anything, resume after it lets go.
    var playingWhenFrozen = [];
    document.addEventListener('freeze', function () {
        playingWhenFrozen = Array.prototype.filter.call(
            document.querySelectorAll('video, audio'),
            function (media) { return !media.paused && !media.ended; });
    });
    document.addEventListener('resume', function () {
        var playing = playingWhenFrozen;
        playingWhenFrozen = [];
        playing.forEach(function (media) {
            if (media.isConnected && media.paused) media.play().catch(function () {});
        });
    });
    window.addEventListener('message', function (event) {
        if (!message(event.data)) return;
        var data = event.data;
        if (data[KEY] === 'command' && !isTop && event.source === window.top) {
            if (validCommand(data)) act(data.command, data.value);
        } else if (data[KEY] === 'state' && isTop && event.source && event.source !== window &&
                   data.secret === SECRET) {
            var s = data.state;
            if (validState(s))
                received(event.source, {playback: s.playback, volume: s.volume, video: s.video,
                                        position: s.position, frameRate: s.frameRate});
        }
    });
})();
