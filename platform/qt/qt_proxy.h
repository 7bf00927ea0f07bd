// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QNetworkProxy>
#include <string>

namespace quorin {

// The proxy of one address for the site reads (HttpRoute, platform/http/http_get.h), as Qt's
// network configuration names it. The web engine takes the pages' proxy from the same
// configuration: the system's while Qt uses it (Qt's default, which the program keeps), Qt's
// application proxy otherwise. The system's is, as Qt reads it, the environment's http_proxy,
// https_proxy and no_proxy, and where Qt reads it through libproxy (Debian's Qt does) HTTP_PROXY
// and the desktop's own settings too. The machine itself is never reached through a proxy.
// `url` is an http or https URL as it is sent (percent-encoded). Callable from any thread: Qt
// holds a lock of its own around the question, and its answer may take as long as the system's
// configuration takes to give one (a proxy auto-configuration script included), which is why
// the reads ask from their workers.
std::string QtProxyFor(const std::string& url);

// libcurl's name for the first of Qt's answers it can go through, in the order Qt prefers them:
// an HTTP proxy as "http://host:port"; a SOCKS5 one as "socks5h://host:port" when Qt lets the
// proxy look the site's name up (as it does unless told otherwise) and "socks5://host:port"
// when the name is to be looked up here; "user:password@" before the host, percent-encoded,
// where the answer carries them. Empty for "no proxy" (and for Qt's DefaultProxy, which means
// the same in an application-wide answer), and when no answer is one libcurl can use: an FTP
// proxy, or one without a host, is passed over for the next.
std::string CurlProxyName(const QList<QNetworkProxy>& answers);

}  // namespace quorin
