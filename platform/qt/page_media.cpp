// SPDX-License-Identifier: MIT
#include "platform/qt/page_media.h"

#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>
#include <algorithm>

namespace quorin {
namespace {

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

// Finds the page's media: `chosen` is the first element that plays, or else the first with
// something to play; null when there is none. ACTION follows.
constexpr char16_t kFindMediaScript[] =
    uR"(
(function () {
    function collect(doc, out) {
        doc.querySelectorAll('video, audio').forEach(function (m) { out.push(m); });
        doc.querySelectorAll('iframe, frame').forEach(function (frame) {
            var inner = null;
            try { inner = frame.contentDocument; } catch (e) {}
            if (inner) collect(inner, out);
        });
        return out;
    }
    var all = collect(document, []);
    var chosen = all.find(function (m) { return !m.paused && !m.ended; }) ||
        all.find(function (m) { return m.currentSrc || m.src; }) || null;
    if (!chosen) return null;
    ACTION
})()
)";

void RunOnMedia(QWebEnginePage* page, const QString& action,
                const std::function<void(const QVariant&)>& done = {}) {
    if (!page) return;
    QString script = QString::fromUtf16(kFindMediaScript);
    script.replace(QStringLiteral("ACTION"), action);
    // Its own world: the page can't change what these scripts see (a replaced play(), say).
    if (done)
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld, done);
    else
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

}  // namespace

QWebEngineScript HoldMediaUntilShownScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("quorin-hold-media-until-shown"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromUtf16(kHoldMediaScript));
    return script;
}

void PlayPageMedia(QWebEnginePage* page) {
    RunOnMedia(page, QStringLiteral("chosen.play().catch(function () {});"));
}

void PausePageMedia(QWebEnginePage* page) {
    RunOnMedia(page, QStringLiteral("chosen.pause();"));
}

void SetPageMediaVolume(QWebEnginePage* page, double volume) {
    RunOnMedia(page, QStringLiteral("chosen.volume = %1;").arg(std::clamp(volume, 0.0, 1.0)));
}

void QueryPageMedia(QWebEnginePage* page, std::function<void(PageMediaState)> done) {
    RunOnMedia(page,
               QStringLiteral("return [chosen.paused || chosen.ended ? 'paused' : 'playing',"
                              " chosen.volume];"),
               [done = std::move(done)](const QVariant& answer) {
                   PageMediaState state;
                   const QVariantList fields = answer.toList();
                   if (fields.size() == 2) {
                       state.playback = fields[0].toString() == u"playing"
                                            ? PageMediaState::Playback::Playing
                                            : PageMediaState::Playback::Paused;
                       state.volume = fields[1].toDouble();
                   }
                   done(state);
               });
}

}  // namespace quorin
