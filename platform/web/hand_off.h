// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <chrono>
#include <optional>

namespace quorin {

// When a page may hand something to the desktop (a download to the browser, an address of
// another scheme such as mailto to its program): only just after a person's input in that page,
// and not again at once. The pages arrive over plain HTTP: without it a script, or anyone on
// the network who changes one, could open the mail program or the browser again and again.
class HandOffGate {
  public:
    using Clock = std::chrono::steady_clock;
    // How long after a click or a key a hand-off may come: the site's answer to a click on a
    // download may take a moment.
    static constexpr std::chrono::milliseconds kAfterInput{1500};
    // The least time between two hand-offs.
    static constexpr std::chrono::milliseconds kBetween{3000};

    // A person's click or key in the page.
    void input(Clock::time_point now) { lastInput_ = now; }
    // Whether a hand-off may go now; one that may counts as the latest.
    bool pass(Clock::time_point now);

  private:
    std::optional<Clock::time_point> lastInput_;
    std::optional<Clock::time_point> lastHandOff_;
};

// A mailto address as a page may hand it to the mail program: the recipients (the address, to,
// cc), the subject and the body; nothing else (attachments, bcc, other headers) is kept.
QUrl PlainMailto(const QUrl& mailto);

}  // namespace quorin
