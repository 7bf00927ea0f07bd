// SPDX-License-Identifier: MIT
#include "platform/qt/page_media.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <algorithm>
#include <cmath>

namespace quorin {
namespace {

// Keeps a page's media silent until the page is first shown, then lets the portal follow and steer
// it through scripts injected as each document is created. State travels up: every frame's bridge
// describes its own media, the main frame picks one, and the relay passes it over the web channel
// to Port::report, which hands it to PageMedia::report to store and signal. Commands travel down
// the same path from Port's command signal. A command leaves the stored state alone; that changes
// once the page reports back. Attach before loading, because a document already created has missed
// its scripts.
constexpr char16_t kHoldMediaScript[] =
    uR"(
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
)";

// The bridge in every frame, in the portal's own world. Each frame watches its own media and
// reports it to the main frame; the main frame keeps what each frame said, picks the page's
// media, hands its state to the relay (window.quorinMediaBridge.onState) and passes commands
// down to the frame that holds it.
constexpr char16_t kFrameBridgeScript[] =
    uR"(
(function () {
    'use strict';
    var KEY = 'quorinMediaBridge';
    var PROGRESS_MS = 1000;  // the position goes up at most this often
    var isTop = window === window.top;
    var STOPPED = {playback: 'stopped', volume: 1, video: false, position: 0};

    function chosenMedia() {
        var all = document.querySelectorAll('video, audio');
        var withSource = null;
        for (var i = 0; i < all.length; ++i) {
            if (!all[i].paused && !all[i].ended) return all[i];
            if (!withSource && (all[i].currentSrc || all[i].src)) withSource = all[i];
        }
        return withSource;
    }
    function describe(media) {
        if (!media) return STOPPED;
        return {playback: media.paused || media.ended ? 'paused' : 'playing',
                volume: media.volume, video: media.tagName === 'VIDEO',
                position: media.currentTime};
    }
    function validState(s) {
        return s !== null && typeof s === 'object' &&
            (s.playback === 'stopped' || s.playback === 'paused' || s.playback === 'playing') &&
            typeof s.volume === 'number' && s.volume >= 0 && s.volume <= 1 &&
            typeof s.video === 'boolean' && typeof s.position === 'number' &&
            isFinite(s.position);
    }
    // Whether `next` is news after `last`, sent at `lastAt`: any change but the position at
    // once, the position only after PROGRESS_MS.
    function news(last, next, lastAt) {
        if (!last) return true;
        if (last.playback !== next.playback || last.volume !== next.volume ||
            last.video !== next.video) return true;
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
        if (known) known.state = state;
        else frames.push({source: source, state: state});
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
        else window.top.postMessage({quorinMediaBridge: 'state', state: state}, '*');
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
        } else if (data[KEY] === 'state' && isTop && event.source && event.source !== window) {
            var s = data.state;
            if (validState(s))
                received(event.source, {playback: s.playback, volume: s.volume, video: s.video,
                                        position: s.position});
        }
    });
})();
)";

// The relay in the main frame, after Qt's qwebchannel.js: hands the page's media state to the
// portal and the portal's commands to the bridge. The transport and the bridge may come a
// little after the document.
constexpr char16_t kRelayScript[] =
    uR"(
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
                portal.report(s.playback, s.volume, s.video, s.position);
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
)";

// The relay looks the port up as channel.objects.quorinPageMedia, so this text and that property
// must change together; otherwise the relay finds no portal object and neither state nor commands
// get through. It is separate from quorinMediaBridge, the name the page-side bridge goes by.
constexpr char kBridgeName[] = "quorinPageMedia";

// Builds both bridge scripts, so that they share one world and one injection point: the relay
// reads window.quorinMediaBridge, which the frame script sets, and could not see it from another
// world. The name goes through Latin-1, so keep it to plain ASCII.
QWebEngineScript Script(const char* name, QString source, bool subFrames) {
    QWebEngineScript script;
    script.setName(QLatin1String(name));
    // At creation the bridge's listeners are in place before the document's media fire their first
    // events. What is not there yet at this point, such as the channel transport, the relay polls
    // for: 200 retries 50 ms apart, about ten seconds in all.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Its own world: the page can neither see the bridge nor change what it sees (a replaced
    // play(), say), and its scripts can't reach the web channel.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // True for the bridge, since each frame can watch only its own media; false for the relay,
    // since only the main frame gathers the page's state and talks to the portal.
    script.setRunsOnSubFrames(subFrames);
    script.setSourceCode(std::move(source));
    return script;
}

// Reads the client library that the Qt WebChannel module carries as a resource. It is put in front
// of the relay in the same script, so that QWebChannel is defined by the time the relay constructs
// one.
QString WebChannelLibrary() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // An empty result leaves the relay without QWebChannel: it can't connect, and the portal goes
    // on seeing a page without media.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// Sets its script up by hand instead of through Script(), which would put it in the application
// world. Each world has its own HTMLMediaElement.prototype, so a play() replaced there would not
// hold back calls made by the page's own code. The caller adds the result to a page or profile.
QWebEngineScript HoldMediaUntilShownScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("quorin-hold-media-until-shown"));
    // This has to run before any script of the page, which could otherwise start media, or keep a
    // reference to the real play(), before the replacement is in place.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // An embedded player sits in a frame with its own prototype and its own document events, so
    // holding the main frame alone would leave it free to sound.
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromUtf16(kHoldMediaScript));
    return script;
}

// The web channel's end in the portal: what the relay calls, and the commands it listens to.
class PageMedia::Port : public QObject {
    Q_OBJECT
  public:
    // The port is a child of the PageMedia it reports to, so it is deleted along with it.
    explicit Port(PageMedia* media) : QObject(media), media_(media) {}

    // The relay calls this by name, with the arguments in this order. The bridge's validState
    // covers only what other frames post, not the main frame's own state, so the values are
    // checked again here. A bad report is dropped whole and the last good state stays.
    Q_INVOKABLE void report(const QString& playback, double volume, bool video, double position) {
        PageMediaState state;
        // These are the bridge's three words. "stopped" needs no assignment because a fresh
        // PageMediaState is already Stopped; any other word, say "buffering", ends the call before
        // anything changes.
        if (playback == u"playing")
            state.playback = PageMediaState::Playback::Playing;
        else if (playback == u"paused")
            state.playback = PageMediaState::Playback::Paused;
        else if (playback != u"stopped")
            return;
        // This comes before the clamp because std::clamp hands a NaN back unchanged: both of its
        // comparisons are false.
        if (!std::isfinite(volume) || !std::isfinite(position)) return;
        state.volume = std::clamp(volume, 0.0, 1.0);
        state.video = video;
        state.position = position;
        media_->report(state);
    }

  Q_SIGNALS:
    // The relay connects to this signal from JavaScript. The value matters only for "volume"; the
    // bridge ignores it for "play" and "pause".
    void command(const QString& name, double value);

  private:
    PageMedia* media_;
};

// Gives a page at most one PageMedia, however often it is called; a second would insert both
// scripts again and replace the page's web channel. The page must not be null: of() answers null
// for it, and the constructor then uses it. The page owns the new object.
PageMedia* PageMedia::attach(QWebEnginePage* page) {
    if (PageMedia* existing = of(page)) return existing;
    return new PageMedia(page);
}

// The PageMedia is found as a child of the page, so no separate table has to be kept in step when
// pages go. The empty name matches a child of any name.
PageMedia* PageMedia::of(const QWebEnginePage* page) {
    return page ? page->findChild<PageMedia*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The QObject base is built before port_, so the port can already take this object as its parent.
PageMedia::PageMedia(QWebEnginePage* page) : QObject(page), port_(new Port(this)) {
    page->scripts().insert(
        Script("quorin-media-bridge", QString::fromUtf16(kFrameBridgeScript), true));
    page->scripts().insert(Script("quorin-media-relay",
                                  WebChannelLibrary() + QString::fromUtf16(kRelayScript), false));
    // Registering an object does not hand it to the channel, and setting a channel does not hand
    // it to the page. Both belong to this PageMedia and go when it goes.
    auto* channel = new QWebChannel(this);
    channel->registerObject(QLatin1String(kBridgeName), port_);
    // This must be the world Script() uses: the engine offers qt.webChannelTransport only there,
    // and the relay would wait for it in vain in another.
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    // A new document starts without media until it says otherwise.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { report(PageMediaState{}); });
}

// Reached both from the port and when a load starts. Equal states are dropped, so starting a load
// on a page that had no media signals nothing. The new state is stored before the signal, so a
// slot that reads it back sees the new one.
void PageMedia::report(const PageMediaState& state) {
    if (state == state_) return;
    state_ = state;
    Q_EMIT stateChanged();
}

// Only asks: the state turns to Playing when the page's own play event comes back as a report.
// Nothing is queued, so a command sent before the relay has connected is lost.
void PageMedia::play() {
    Q_EMIT port_->command(QStringLiteral("play"), 0);
}

void PageMedia::pause() {
    Q_EMIT port_->command(QStringLiteral("pause"), 0);
}

// The bridge ignores a volume outside 0 to 1, so clamping here turns a request for 1.4 into full
// volume instead of no change. NaN and infinity are dropped, as no sensible volume can be made of
// them.
void PageMedia::setVolume(double volume) {
    if (!std::isfinite(volume)) return;
    Q_EMIT port_->command(QStringLiteral("volume"), std::clamp(volume, 0.0, 1.0));
}

}  // namespace quorin

#include "page_media.moc"
