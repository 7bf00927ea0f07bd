// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

class QWidget;

namespace quorin {

// On X11, activates the window with the time stamp of the startup id a later start was given,
// so that the desktop's focus rules see the user's launch rather than an older event of ours,
// and ends that start's launch feedback. Elsewhere, or for a token that is not a startup id with
// a time, does nothing: Qt's own activation stands.
void ActivateWithStartupId(QWidget* window, const QByteArray& startupId);

}  // namespace quorin
