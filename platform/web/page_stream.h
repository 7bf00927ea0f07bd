// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <optional>

class QWebEnginePage;

namespace quorin {

// What a request of a page says of the stream it plays, as another program (a television on
// the network, the desktop's player) could take it: an HLS playlist its script or its media
// element asks for, a media file its media element asks for, or nothing (any other resource,
// an address that is no http(s) one: the blob: address a player over Media Source Extensions
// gives its element is the page's own).
enum class StreamKind { None, HlsPlaylist, MediaFile };

StreamKind StreamKindOf(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type);

// The stream a page plays, and the page that asked for it.
struct PageStreamSeen {
    QUrl url;
    StreamKind kind = StreamKind::None;
    QUrl page;  // the top document's address: the referrer a player would give
    friend bool operator==(const PageStreamSeen&, const PageStreamSeen&) = default;
};

// Learns the stream of a page from its requests, for the document it shows: the last HLS
// playlist asked for (a live one is asked for again every few seconds; a page that changes
// channel asks for the new one), else the last media file (an advert's file in a frame never
// takes the place of a playlist). A new document forgets it. Set on the page (QWebEnginePage's
// request interceptor, called on the user-interface thread), as its child.
class PageStream final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
  public:
    // On `page`; none: on no page (it learns only what `seen` is told).
    explicit PageStream(QWebEnginePage* page);

    // None until the document has asked for a stream.
    std::optional<PageStreamSeen> stream() const { return stream_; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // What `interceptRequest` does with a request (tests give it requests of their own).
    void seen(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type, const QUrl& page);

  private:
    std::optional<PageStreamSeen> stream_;
};

}  // namespace quorin
