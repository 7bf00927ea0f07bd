// SPDX-License-Identifier: MIT
#include "platform/web/page_media.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <algorithm>
#include <cmath>

#include "platform/web/page_script.h"

namespace quorin {
namespace {

constexpr char kBridgeName[] = "quorinPageMedia";

// The bridge's own world: the page can neither see the bridge nor change what it sees (a
// replaced play(), say), and its scripts can't reach the web channel.
constexpr ScriptPlace kBridgeInEveryFrame{QWebEngineScript::DocumentCreation,
                                          QWebEngineScript::ApplicationWorld, true};
constexpr ScriptPlace kRelayInTheMainFrame{QWebEngineScript::DocumentCreation,
                                           QWebEngineScript::ApplicationWorld, false};

// The bridge with a secret of its own, which frames' reports must carry.
QString BridgeScript() {
    return ScriptText(u"media_bridge.js")
        .replace(QStringLiteral("@QUORIN_BRIDGE_SECRET@"), ScriptSecret());
}

QString WebChannelLibrary() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QWebEngineScript HoldMediaUntilShownScript() {
    return PageScript(QStringLiteral("quorin-hold-media-until-shown"),
                      ScriptText(u"hold_media_until_shown.js"),
                      {QWebEngineScript::DocumentCreation, QWebEngineScript::MainWorld, true});
}

// The web channel's end in the portal: what the relay calls, and the commands it listens to.
class PageMedia::Port : public QObject {
    Q_OBJECT
  public:
    explicit Port(PageMedia* media) : QObject(media), media_(media) {}

    Q_INVOKABLE void report(const QString& playback, double volume, bool video, double position,
                            double frameRate) {
        PageMediaState state;
        if (playback == u"playing")
            state.playback = PageMediaState::Playback::Playing;
        else if (playback == u"paused")
            state.playback = PageMediaState::Playback::Paused;
        else if (playback != u"stopped")
            return;
        if (!std::isfinite(volume) || !std::isfinite(position) || !std::isfinite(frameRate)) return;
        state.volume = std::clamp(volume, 0.0, 1.0);
        state.video = video;
        state.position = position;
        state.frameRate = std::clamp(frameRate, 0.0, 1000.0);
        media_->report(state);
    }

  Q_SIGNALS:
    void command(const QString& name, double value);

  private:
    PageMedia* media_;
};

PageMedia::PageMedia(QWebEnginePage* page) : QObject(page), port_(new Port(this)) {
    page->scripts().insert(
        PageScript(QStringLiteral("quorin-media-bridge"), BridgeScript(), kBridgeInEveryFrame));
    page->scripts().insert(PageScript(QStringLiteral("quorin-media-relay"),
                                      WebChannelLibrary() + ScriptText(u"media_relay.js"),
                                      kRelayInTheMainFrame));
    auto* channel = new QWebChannel(this);
    channel->registerObject(QLatin1String(kBridgeName), port_);
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    // A new document starts without media until it says otherwise.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { report(PageMediaState{}); });
}

void PageMedia::report(const PageMediaState& state) {
    if (state == state_) return;
    state_ = state;
    Q_EMIT stateChanged();
}

void PageMedia::play() {
    Q_EMIT port_->command(QStringLiteral("play"), 0);
}

void PageMedia::pause() {
    Q_EMIT port_->command(QStringLiteral("pause"), 0);
}

void PageMedia::setVolume(double volume) {
    if (!std::isfinite(volume)) return;
    Q_EMIT port_->command(QStringLiteral("volume"), std::clamp(volume, 0.0, 1.0));
}

}  // namespace quorin

#include "page_media.moc"
