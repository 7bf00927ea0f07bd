// SPDX-License-Identifier: MIT
// The relay in the main frame, after Qt's qwebchannel.js: hands the page's media state to the
// portal and the portal's commands to the bridge. The transport and the bridge may come a
// little after the document.
(function () {
    'use strict';
    function connect(tries) {
        var bridge = window.quorinMediaBridge;
        if (typeof qt === 'undefined' || !qt.webChannelTransport || !bridge) {
            if (tries > 0) setTimeout(function () { connect(tries - 1); }, 50);
            return;
        }
        var webChannel = new QWebChannel(qt.webChannelTransport, function (channel) {
            var portal = channel.objects.quorinPageMedia;
            portal.command.connect(function (command, value) { bridge.command(command, value); });
            bridge.onState = function (s) {
                portal.report(s.playback, s.volume, s.video, s.position, s.frameRate);
            };
            bridge.onState(bridge.state());
        });
        // The transport is the page's, not the document's: answers to what the document
        // before this one asked may still come, and have no one waiting for them here.
        var handle = webChannel.handleResponse;
        webChannel.handleResponse = function (message) {
            if (webChannel.execCallbacks[message.id]) handle(message);
        };
    }
    connect(200);
})();
