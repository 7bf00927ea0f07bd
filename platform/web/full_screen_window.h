// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>

#include "platform/web/borrowing_window.h"

namespace quorin {

// The window that holds a view while its page fills the screen: black around the page, over
// `owner` (the window the view came from, which gets the keys the page leaves). It says how to
// leave (`hint`, when not empty) over the page for kHintFor: a page filling the screen could
// otherwise pass for a desktop with no way out in sight.
class FullScreenWindow final : public BorrowingWindow {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kHintFor{3000};

    FullScreenWindow(QWidget* owner, QString hint, std::function<void()> leave);

    // Fills the screen `owner` is on, active, with the view's page in the keys' focus.
    void showOver(QWidget* owner);

  private:
    void showHint();

    QString hint_;
};

}  // namespace quorin
