// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QRect>

class QWidget;

namespace quorin {

// Where a view lives in its window while another window borrows it (full screen, the mini
// player): its parent, its geometry there, its place among its siblings (the sibling just
// above it) and whether it was hidden. A web view moved to another parent keeps its page and
// document, so a view brought back is exactly as it was, playing on.
class ViewHome {
  public:
    // Notes where `view` is now.
    void keep(QWidget* view);
    // Puts `view` back where keep() found it. False, with nothing done, when that parent is
    // gone (the window is being torn down).
    bool bringBack(QWidget* view) const;

  private:
    QPointer<QWidget> parent_;
    QRect geometry_;
    QPointer<QWidget> stackedUnder_;
    bool hidden_ = false;
};

}  // namespace quorin
