// SPDX-License-Identifier: MIT
// GLib's headers before Qt's: gio names members "signals".
#include <gio/gio.h>

#include "platform/desktop/own_player.h"

#include <memory>

namespace quorin {
namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GAppInfo, Unref>;

QString Owned(char* text) {
    QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

}  // namespace

QString StreamMediaType(const QUrl& url, bool hlsPlaylist) {
    if (hlsPlaylist) return QStringLiteral("application/vnd.apple.mpegurl");
    const QByteArray name = url.fileName().toUtf8();
    gboolean uncertain = TRUE;
    const QString guessed =
        name.isEmpty() ? QString()
                       : Owned(g_content_type_guess(name.constData(), nullptr, 0, &uncertain));
    if (!uncertain && (guessed.startsWith(u"video/") || guessed.startsWith(u"audio/")))
        return guessed;
    return QStringLiteral("video/mp4");
}

PlayerHandOff OpenInOwnPlayer(const QUrl& url, const QString& mediaType) {
    PlayerHandOff answer;
    // Only what any player can fetch itself: an http(s) address with a host.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https"))
        return answer;
    const AppInfo player(g_app_info_get_default_for_type(mediaType.toUtf8().constData(), TRUE));
    if (!player) return answer;
    const AppInfo browser(g_app_info_get_default_for_uri_scheme("http"));
    if (browser && g_app_info_equal(player.get(), browser.get())) return answer;
    answer.player = QString::fromUtf8(g_app_info_get_display_name(player.get()));
    const QByteArray address = url.toEncoded();
    GList uris{const_cast<char*>(address.constData()), nullptr, nullptr};
    GError* error = nullptr;
    if (g_app_info_launch_uris(player.get(), &uris, nullptr, &error)) {
        answer.result = PlayerHandOff::Result::Given;
    } else {
        answer.result = PlayerHandOff::Result::NotStarted;
        answer.error = QString::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
    }
    return answer;
}

}  // namespace quorin
