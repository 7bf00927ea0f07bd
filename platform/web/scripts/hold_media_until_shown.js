// SPDX-License-Identifier: MIT
// Keeps a page that has never been shown silent (see HoldMediaUntilShownScript in
// page_media.h). Runs in the page's own world, in every frame, at document creation.
(function () {
    'use strict';
    if (document.visibilityState === 'visible') return;
    var held = true;
    var calls = [];       // play() calls made while held: {element, resolve, reject}
    var autoplay = [];    // elements whose autoplay waits
    var realPlay = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
        if (!held) return realPlay.apply(this, arguments);
        var element = this;
        return new Promise(function (resolve, reject) {
            calls.push({element: element, resolve: resolve, reject: reject});
        });
    };
    function media(target) { return target instanceof HTMLMediaElement; }
    function waitForShow(element) {
        if (autoplay.indexOf(element) < 0) autoplay.push(element);
    }
    // Loading starts long before autoplay can: the attribute is taken away until the page is
    // shown, then put back and the element started.
    document.addEventListener('loadstart', function (event) {
        if (!held || !media(event.target) || !event.target.autoplay) return;
        waitForShow(event.target);
        event.target.autoplay = false;
    }, true);
    // Whatever started anyway (autoplay set after loading began) is stopped at once.
    document.addEventListener('play', function (event) {
        if (!held || !media(event.target)) return;
        waitForShow(event.target);
        event.target.pause();
    }, true);
    document.addEventListener('visibilitychange', function () {
        if (!held || document.visibilityState !== 'visible') return;
        held = false;
        autoplay.forEach(function (element) {
            element.autoplay = true;
            if (element.paused) realPlay.call(element).catch(function () {});
        });
        calls.forEach(function (call) {
            realPlay.call(call.element).then(call.resolve, call.reject);
        });
        autoplay = calls = [];
    });
})();
