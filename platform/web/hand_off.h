// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <chrono>
#include <optional>

namespace quorin {

// When a page may hand something to the desktop (a download or a new window to the browser, an
// address of another scheme such as mailto to its program): only just after a person's input in
// that page, once for each input, and not again at once. The pages arrive over plain HTTP:
// without it a script, or anyone on the network who changes one, could open the mail program or
// the browser again and again, for as long as a key is held down or from a single click.
class HandOffGate {
  public:
    using Clock = std::chrono::steady_clock;
    // How long after a click or a key a hand-off may come: the site's answer to a click on a
    // download may take a moment.
    static constexpr std::chrono::milliseconds kAfterInput{1500};
    // The least time between two hand-offs.
    static constexpr std::chrono::milliseconds kBetween{3000};

    // What a click or a key press is: a person's new one, or the window system's repeat of a
    // key held down (QKeyEvent::isAutoRepeat), which a page could otherwise turn into a
    // hand-off every kBetween for as long as the key is held.
    enum class Input { Fresh, Repeat };

    HandOffGate() = default;
    // A gate with other bounds than the portal's, to show one rule without the other.
    HandOffGate(std::chrono::milliseconds afterInput, std::chrono::milliseconds between)
        : afterInput_(afterInput), between_(between) {}

    // A person's click or key in the page; a repeat gives nothing new.
    void input(Clock::time_point now, Input kind = Input::Fresh) {
        if (kind == Input::Fresh) lastInput_ = now;
    }
    // The page went out of sight: what the person did while it was shown counts no more, or a
    // key that sends it away (Ctrl+Tab) would still be its to use when it comes back.
    void leftSight() { lastInput_.reset(); }
    // Whether a hand-off may go now. One that may uses up the input behind it and counts as
    // the latest; one that may not leaves the input for the next.
    bool pass(Clock::time_point now);

  private:
    std::chrono::milliseconds afterInput_ = kAfterInput;
    std::chrono::milliseconds between_ = kBetween;
    std::optional<Clock::time_point> lastInput_;  // not used up yet
    std::optional<Clock::time_point> lastHandOff_;
};

// A mailto address as a page may hand it to the mail program: the recipients (the address, to,
// cc), the subject and the body; nothing else (attachments, bcc, other headers) is kept.
QUrl PlainMailto(const QUrl& mailto);

}  // namespace quorin
