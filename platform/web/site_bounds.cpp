// SPDX-License-Identifier: MIT
#include "platform/web/site_bounds.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "platform/qt/url.h"

namespace quorin {

bool IsWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool IsWebAddress(const QUrl& url) {
    return url.isValid() && IsWebScheme(url) && !url.host().isEmpty();
}

SiteHosts::SiteHosts(const QList<QUrl>& pages) {
    for (const QUrl& page : pages)
        if (IsWebAddress(page)) hosts_.insert(page.host().toLower());
}

bool SiteHosts::contains(const QUrl& url) const {
    return IsWebAddress(url) && hosts_.contains(url.host().toLower());
}

SiteHosts SiteHostsOf(const WindowDefinition& window) {
    QList<QUrl> pages;
    for (const ControlDefinition& control : window.controls)
        if (control.kind == ControlKind::WebView) pages.append(UrlFromText(control.url));
    return SiteHosts(pages);
}

void KeepCookiesToTheirSite(QWebEngineProfile* profile) {
    // The engine counts a request as of another party when its host's registrable domain (or
    // the host itself, for an address) is not the page's; it asks for cookies a script reads or
    // writes in a frame as it does for each request's. Called on the engine's own thread.
    profile->cookieStore()->setCookieFilter(
        [](const QWebEngineCookieStore::FilterRequest& request) { return !request.thirdParty; });
}

}  // namespace quorin
