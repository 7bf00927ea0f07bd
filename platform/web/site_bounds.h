// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include "app/definitions.h"

class QWebEngineProfile;

namespace quorin {

// Whether `url`'s scheme is the web's, http or https (in letters of either case), whatever the
// rest of it.
bool IsWebScheme(const QUrl& url);

// Whether `url` is a web address a page can come from: valid, of the web's scheme, with a host.
bool IsWebAddress(const QUrl& url);

// The site's own hosts: those the portal's pages come from. The pages arrive over plain HTTP,
// so anyone on the way can change what they do; a page's main frame keeps to these hosts
// (MainFrameLinkKind), so that no other site's page (a lookalike login, say) shows under the
// portal's skin, in a window without an address bar.
//
// A host is one exactly: compared without regard to case, but a name is not the site's for
// ending in one of its hosts. The port does not count: the site's addresses may carry one (the
// local stand-in's do), and another port of the site's host is still the site's machine.
class SiteHosts {
  public:
    SiteHosts() = default;  // none: every host is another site's
    explicit SiteHosts(const QList<QUrl>& pages);

    // Whether `url` is a web address (http or https) on one of the hosts.
    bool contains(const QUrl& url) const;

  private:
    QSet<QString> hosts_;  // in lower case
};

// The hosts of the pages the window's web views load, from their addresses as the widget host
// reads them (UrlFromText): for the main window, the five pages of the portal.
SiteHosts SiteHostsOf(const WindowDefinition& window);

// Cookies stay with their site, as current browsers keep them: a frame of another registrable
// domain than its page's (an advert, a tracker) neither sets cookies nor reads them; the pages'
// own cookies are untouched. Once per profile.
void KeepCookiesToTheirSite(QWebEngineProfile* profile);

}  // namespace quorin
