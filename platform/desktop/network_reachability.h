// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <optional>

namespace quorin {

// Tells when the machine's network becomes reachable again, so that whatever failed for want of
// a network can be tried at once instead of after its delay.
//
// Only NetworkManager's backend of QNetworkInformation is used: it reports what
// NetworkManager knows of the connection. Qt's glib backend would be picked before it by
// default, and without NetworkManager it only sees whether a default route exists, which says
// little about whether the site can be reached. Without NetworkManager nothing is reported and
// the delays alone apply.
class NetworkReachability : public QObject {
    Q_OBJECT
  public:
    explicit NetworkReachability(QObject* parent = nullptr);

    // Starts following NetworkManager; false when its backend does not load (no
    // NetworkManager on the system bus, no system bus).
    bool watchSystem();

    // Takes a new state of the network: online means the machine reaches the internet, or at
    // least its local site. Going online from any other state (or from none known) signals
    // becameReachable. The system's reports come here; so can a test's.
    void report(bool online);

  Q_SIGNALS:
    void becameReachable();

  private:
    std::optional<bool> online_;
};

}  // namespace quorin
