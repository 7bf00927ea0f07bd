// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace quorin {

// The media type a stream is handed over as: an HLS playlist's
// (application/vnd.apple.mpegurl), else the type its file name says (video/mp4 for .mp4), else
// video/mp4.
QString StreamMediaType(const QUrl& url, bool hlsPlaylist);

// What became of a hand-off to the desktop's player.
struct PlayerHandOff {
    enum class Result {
        Given,      // the player was started with the address
        NoPlayer,   // no application is registered for the type (or only the web browser)
        NotStarted  // the player is registered but could not be started
    };
    Result result = Result::NoPlayer;
    QString player;  // the player's name, as the desktop shows it
    QString error;   // for NotStarted: why
};

// Gives `url` to the desktop's default application for `mediaType`, as the desktop's own file
// associations say (GIO: mimeapps.list and the applications' desktop files), never to the web
// browser: an application that is also the default for http addresses counts as none. Only
// http(s) addresses are handed over.
PlayerHandOff OpenInOwnPlayer(const QUrl& url, const QString& mediaType);

}  // namespace quorin
