// SPDX-License-Identifier: MIT
#include "platform/desktop/network_reachability.h"

#include <QNetworkInformation>

namespace quorin {

// Turns the system's reachability reports into one signal for the moment the network comes back:
// watchSystem() reduces each report to online or not, and report() compares it with the one
// before.
NetworkReachability::NetworkReachability(QObject* parent) : QObject(parent) {}

bool NetworkReachability::watchSystem() {
    if (!QNetworkInformation::loadBackendByName(u"networkmanager")) return false;
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return false;
    const auto take = [this](QNetworkInformation::Reachability reachability) {
        // A site on the local network or this machine counts: the stand-in and intranet
        // installations live there.
        report(reachability == QNetworkInformation::Reachability::Online ||
               reachability == QNetworkInformation::Reachability::Site ||
               reachability == QNetworkInformation::Reachability::Local);
    };
    connect(information, &QNetworkInformation::reachabilityChanged, this, take);
    const QNetworkInformation::Reachability now = information->reachability();
    // An unknown starting state is not recorded. A machine already online signals during this
    // call, so receivers must be connected before it.
    if (now != QNetworkInformation::Reachability::Unknown) take(now);
    return true;
}

void NetworkReachability::report(bool online) {
    // No state yet counts as offline: reports of true, true, false, true signal at the first and
    // the fourth.
    const bool wasOnline = online_.value_or(false);
    online_ = online;
    if (online && !wasOnline) Q_EMIT becameReachable();
}

}  // namespace quorin
