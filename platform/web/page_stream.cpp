// SPDX-License-Identifier: MIT
#include "platform/web/page_stream.h"

#include <QWebEnginePage>
#include <array>

#include "platform/web/site_bounds.h"

namespace quorin {
namespace {

bool PathEndsWith(const QUrl& url, QLatin1StringView ending) {
    return url.path().endsWith(ending, Qt::CaseInsensitive);
}

// The files a media element plays that a player or a television takes as they are.
constexpr std::array kMediaFileEndings = {
    QLatin1StringView(".mp4"), QLatin1StringView(".m4v"), QLatin1StringView(".webm"),
    QLatin1StringView(".mkv"), QLatin1StringView(".mov"), QLatin1StringView(".ts"),
    QLatin1StringView(".flv"), QLatin1StringView(".ogv"),
};

}  // namespace

StreamKind StreamKindOf(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type) {
    if (!IsWebAddress(url)) return StreamKind::None;
    const bool media = type == QWebEngineUrlRequestInfo::ResourceTypeMedia;
    const bool script = type == QWebEngineUrlRequestInfo::ResourceTypeXhr;
    if ((media || script) && PathEndsWith(url, QLatin1StringView(".m3u8")))
        return StreamKind::HlsPlaylist;
    if (media)
        for (QLatin1StringView ending : kMediaFileEndings)
            if (PathEndsWith(url, ending)) return StreamKind::MediaFile;
    return StreamKind::None;
}

PageStream::PageStream(QWebEnginePage* page) : QWebEngineUrlRequestInterceptor(page) {
    if (page) page->setUrlRequestInterceptor(this);
}

void PageStream::interceptRequest(QWebEngineUrlRequestInfo& info) {
    seen(info.requestUrl(), info.resourceType(), info.firstPartyUrl());
}

void PageStream::seen(const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type,
                      const QUrl& page) {
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
        stream_.reset();
        return;
    }
    const StreamKind kind = StreamKindOf(url, type);
    if (kind == StreamKind::None) return;
    if (kind == StreamKind::MediaFile && stream_ && stream_->kind == StreamKind::HlsPlaylist)
        return;
    stream_ = PageStreamSeen{url, kind, page};
}

}  // namespace quorin
