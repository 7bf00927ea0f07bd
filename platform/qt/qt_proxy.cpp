// SPDX-License-Identifier: MIT
#include "platform/qt/qt_proxy.h"

#include <QByteArray>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QString>
#include <QUrl>
#include <optional>

namespace quorin {
namespace {

// libcurl's scheme for a proxy of Qt's, or none when libcurl cannot carry an HTTP read
// through it.
std::optional<QString> CurlScheme(const QNetworkProxy& proxy) {
    switch (proxy.type()) {
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy:
            return QStringLiteral("http");
        case QNetworkProxy::Socks5Proxy:
            return proxy.capabilities().testFlag(QNetworkProxy::HostNameLookupCapability)
                       ? QStringLiteral("socks5h")
                       : QStringLiteral("socks5");
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string CurlProxyName(const QList<QNetworkProxy>& answers) {
    for (const QNetworkProxy& proxy : answers) {
        if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy)
            return {};
        const std::optional<QString> scheme = CurlScheme(proxy);
        if (!scheme || proxy.hostName().isEmpty()) continue;
        QUrl name;
        name.setScheme(*scheme);
        name.setHost(proxy.hostName());
        // Port 0 is an answer that names none: libcurl then takes its own default.
        if (proxy.port() != 0) name.setPort(proxy.port());
        if (!proxy.user().isEmpty()) name.setUserName(proxy.user());
        if (!proxy.password().isEmpty()) name.setPassword(proxy.password());
        return name.toEncoded().toStdString();
    }
    return {};
}

std::string QtProxyFor(const std::string& url) {
    // proxyForQuery rather than systemProxyForQuery: while Qt uses the system's configuration
    // (its default, which the program keeps) the two give the same, and when an application
    // proxy is set, proxyForQuery gives that one, which is the web engine's choice for the pages
    // as well. It also answers "no proxy" for the machine itself without asking the system.
    const QNetworkProxyQuery query(QUrl::fromEncoded(QByteArray::fromStdString(url)));
    return CurlProxyName(QNetworkProxyFactory::proxyForQuery(query));
}

}  // namespace quorin
