// SPDX-License-Identifier: MIT
// The mini player's picture, in every frame, in the portal's own world. While the portal shows
// the live page in its small window (MiniPlayer) it has window.quorinMiniPicture.enter() run
// in the main frame, and leave() once the page is back in the portal. In between the page's
// largest playing video fills the window, black bars kept (object-fit: contain), and nothing
// else of the page shows; after leave() every style the script changed is as it was.
//
// The video may sit in a frame, of another origin too, where the main frame can't look. Each
// frame tells its parent how large its best video is (its own, or one in a frame of its own),
// with the page's secret, which the portal writes into this script and only the portal's world
// can read: a script of the page can't claim a video it hasn't. A parent makes the frame that
// holds the best video fill its viewport and tells that frame to enter in turn, down to the
// video. Messages carry only these fixed words and two numbers; nothing in them is run.
//
// Every message is addressed to the origin of the document it is meant for, never to '*': a
// frame can be moved to a page of another site at any time, by its own scripts or by its
// parent's, and a message sent to the frame then would hand that page the secret. A frame
// writes to its parent's origin as the browser names it to the frame (Chromium's
// location.ancestorOrigins: the parent can't be changed while the frame lives, nor can the
// page pretend otherwise). A parent can't look at a frame of another origin, nor trust its src
// (the frame may have gone elsewhere since): it writes to the origin the frame's last report
// came from, as the browser stamped it on the report (event.origin). Should the frame have
// moved on meanwhile, the browser drops the message; the new document, when it reports, is
// told anew. What can't be addressed is left out: a frame of an opaque origin (a sandboxed
// one) is not heard, and a frame whose parent's origin the browser does not name says nothing.
(function () {
    'use strict';
    var KEY = 'quorinMiniPicture';
    var SECRET = '@QUORIN_PICTURE_SECRET@';
    var isTop = window === window.top;
    var TOP = '2147483647';  // the largest z-index

    var active = false;     // told to enter, not yet to leave
    var changed = [];       // every style set: {element, property, value, priority}, in order
    var touched = [];       // every element changed: {element, original, after}
    var target = null;      // the element made to fill the viewport: a video or a frame
    var entered = null;     // the frame told to enter, if the target is one: {source, origin}
    var reports = [];       // what the frames said: {source, origin, playing, area}
    var sent = null;        // what this frame last told its parent

    // The parent's origin, or null when there is none to write to: the top, or a parent whose
    // origin the browser does not name (an opaque one serializes as 'null').
    var parentOrigin = (function () {
        var origins = isTop ? null : location.ancestorOrigins;
        var origin = origins && origins.length ? origins[0] : 'null';
        return origin === 'null' ? null : origin;
    })();

    // Changes one property of an element's own style, noting what it was: the property, and
    // the element's style attribute as the page wrote it.
    function set(element, property, value) {
        var touch = touched.find(function (t) { return t.element === element; });
        if (!touch) touched.push(touch = {element: element, original: element.getAttribute('style')});
        changed.push({element: element, property: property,
                      value: element.style.getPropertyValue(property),
                      priority: element.style.getPropertyPriority(property)});
        element.style.setProperty(property, value, 'important');
        touch.after = element.style.cssText;
    }
    // As set, only where the element does not show that value already.
    function setIfOther(element, property, value) {
        if (getComputedStyle(element).getPropertyValue(property) !== value)
            set(element, property, value);
    }
    // Every change undone. An element whose style the page left alone meanwhile gets its style
    // attribute back to the letter; one the page changed too gets back each property the
    // script set, the last first, and keeps what the page did.
    function restore() {
        var exact = [];
        touched.forEach(function (t) {
            if (t.element.style.cssText !== t.after) return;
            // The engine writes a changed style back into the attribute lazily, even after a
            // removal: the attribute is made plain first.
            t.element.setAttribute('style', t.original === null ? '' : t.original);
            if (t.original === null) t.element.removeAttribute('style');
            exact.push(t.element);
        });
        for (var i = changed.length - 1; i >= 0; --i) {
            var c = changed[i];
            if (exact.indexOf(c.element) >= 0) continue;
            if (c.value) c.element.style.setProperty(c.property, c.value, c.priority);
            else c.element.style.removeProperty(c.property);
        }
        touched.forEach(function (t) {
            if (t.original !== null || exact.indexOf(t.element) >= 0 || t.element.style.length)
                return;
            t.element.setAttribute('style', '');
            t.element.removeAttribute('style');
        });
        changed = [];
        touched = [];
    }

    function area(element) {
        var r = element.getBoundingClientRect();
        return Math.max(0, r.width) * Math.max(0, r.height);
    }
    function playing(video) {
        return !video.paused && !video.ended;
    }
    function frameOf(source) {
        if (!source) return null;
        var frames = document.querySelectorAll('iframe, frame');
        for (var i = 0; i < frames.length; ++i)
            if (frames[i].contentWindow === source) return frames[i];
        return null;
    }
    // The best picture of this document: a playing one before a paused one, then the largest;
    // its own videos and its frames' reports alike. Null when there is none on screen.
    function best() {
        var choice = null;
        function consider(candidate) {
            if (candidate.area <= 0) return;
            if (!choice || (candidate.playing && !choice.playing) ||
                (candidate.playing === choice.playing && candidate.area > choice.area))
                choice = candidate;
        }
        var videos = document.querySelectorAll('video');
        for (var i = 0; i < videos.length; ++i)
            consider({element: videos[i], source: null, playing: playing(videos[i]),
                      area: area(videos[i])});
        reports = reports.filter(function (r) { return frameOf(r.source) !== null; });
        reports.forEach(function (r) {
            var frame = frameOf(r.source);
            consider({element: frame, source: r.source, origin: r.origin, playing: r.playing,
                      area: Math.min(r.area, area(frame))});
        });
        return choice;
    }

    // The element fills the viewport above everything else; what is around it is hidden.
    function fill(element, isVideo) {
        var root = document.documentElement;
        set(root, 'visibility', 'hidden');
        set(root, 'background-color', '#000');
        set(root, 'overflow-x', 'hidden');
        set(root, 'overflow-y', 'hidden');
        if (document.body) {
            set(document.body, 'overflow-x', 'hidden');
            set(document.body, 'overflow-y', 'hidden');
        }
        // Whatever would hold a fixed element inside an ancestor, clip it or stack it below.
        var neutral = {
            'transform': 'none', 'filter': 'none', 'perspective': 'none', 'contain': 'none',
            'will-change': 'auto', 'backdrop-filter': 'none', 'clip-path': 'none',
            '-webkit-mask-image': 'none', 'opacity': '1', 'z-index': 'auto',
            'isolation': 'auto', 'mix-blend-mode': 'normal', 'content-visibility': 'visible'
        };
        for (var a = element.parentElement; a && a !== root; a = a.parentElement) {
            Object.keys(neutral).forEach(function (property) {
                setIfOther(a, property, neutral[property]);
            });
        }
        var own = {
            'display': 'block', 'visibility': 'visible', 'opacity': '1',
            'position': 'fixed', 'left': '0', 'top': '0', 'right': 'auto', 'bottom': 'auto',
            'width': '100vw', 'height': '100vh', 'min-width': '0', 'min-height': '0',
            'max-width': 'none', 'max-height': 'none', 'box-sizing': 'border-box',
            'margin-top': '0', 'margin-right': '0', 'margin-bottom': '0', 'margin-left': '0',
            'padding-top': '0', 'padding-right': '0', 'padding-bottom': '0', 'padding-left': '0',
            'border-top-width': '0', 'border-right-width': '0', 'border-bottom-width': '0',
            'border-left-width': '0', 'border-top-left-radius': '0', 'border-top-right-radius': '0',
            'border-bottom-left-radius': '0', 'border-bottom-right-radius': '0',
            'transform': 'none', 'filter': 'none', 'clip-path': 'none', 'z-index': TOP,
            'background-color': '#000', 'transition-property': 'none', 'animation-name': 'none'
        };
        if (isVideo) {
            own['object-fit'] = 'contain';
            own['object-position'] = '50% 50%';
        }
        Object.keys(own).forEach(function (property) { set(element, property, own[property]); });
    }

    // A word for the frame entered, to the origin it last reported from.
    function tell(frame, word) {
        frame.source.postMessage({quorinMiniPicture: word, secret: SECRET}, frame.origin);
    }
    function undo() {
        restore();
        if (entered) tell(entered, 'leave');
        entered = null;
        target = null;
    }
    function stillPlaying(element) {
        if (element.tagName === 'VIDEO') return playing(element);
        var report = reports.find(function (r) { return frameOf(r.source) === element; });
        return report ? report.playing : false;
    }
    // While active: the picture picked, and picked again only when it went away or when a
    // playing one comes where a paused one was (the picture filled is the largest by far, so a
    // smaller one that starts later never takes its place).
    function update() {
        if (!active) return;
        var choice = best();
        if (target && target.isConnected && (!entered || frameOf(entered.source) === target) &&
            !(choice && choice.playing && !stillPlaying(target)))
            return;
        undo();
        if (!choice) return;
        target = choice.element;
        fill(choice.element, choice.source === null);
        if (choice.source) {
            entered = {source: choice.source, origin: choice.origin};
            tell(entered, 'enter');
        }
    }

    // A frame tells its parent what it has whenever that changes.
    function report() {
        if (!parentOrigin) return;
        var choice = best();
        var state = {playing: choice ? choice.playing : false,
                     area: choice ? Math.round(choice.area) : 0};
        if (sent && sent.playing === state.playing && sent.area === state.area) return;
        sent = state;
        window.parent.postMessage({quorinMiniPicture: 'report', playing: state.playing,
                                   area: state.area, secret: SECRET}, parentOrigin);
    }
    function changedHere() {
        report();
        update();
    }
    ['play', 'playing', 'pause', 'ended', 'emptied', 'loadedmetadata', 'resize'].forEach(
        function (type) { document.addEventListener(type, changedHere, true); });
    window.addEventListener('resize', report);

    window.addEventListener('message', function (event) {
        var data = event.data;
        if (data === null || typeof data !== 'object' || typeof data[KEY] !== 'string' ||
            data.secret !== SECRET)
            return;
        if (data[KEY] === 'report') {
            // A frame that can't be answered (of no origin to write to) is left out.
            if (!frameOf(event.source) || event.origin === 'null' ||
                typeof data.playing !== 'boolean' || typeof data.area !== 'number' ||
                !isFinite(data.area) || data.area < 0)
                return;
            var known = reports.find(function (r) { return r.source === event.source; });
            if (!known) reports.push(known = {source: event.source});
            known.origin = event.origin;
            known.playing = data.playing;
            known.area = data.area;
            // A frame entered that reports anew may hold a new document, of another origin
            // too, which waits to be told; telling a frame that is in already changes nothing.
            if (active && entered && event.source === entered.source) {
                entered.origin = event.origin;
                tell(entered, 'enter');
            }
            changedHere();
        } else if (!isTop && event.source === window.parent) {
            if (data[KEY] === 'enter') {
                active = true;
                update();
            } else if (data[KEY] === 'leave') {
                active = false;
                undo();
            }
        }
    });

    if (isTop) {
        window.quorinMiniPicture = {
            enter: function () {
                active = true;
                update();
                return target !== null;
            },
            leave: function () {
                active = false;
                undo();
                return true;
            },
            // What is filled: 'video', 'frame' or '' (nothing yet).
            filled: function () {
                return !target ? '' : target.tagName === 'VIDEO' ? 'video' : 'frame';
            },
        };
    }
})();
