// SPDX-License-Identifier: MIT
#pragma once

namespace quorin {

// Gives screen readers what Qt's own interfaces miss in the skin: a skinned window is a
// window (the main one) or a dialog, not a plain client area, and a label reads out the one
// line it draws. Installs once; every skin window and label calls it as it is made, so it is
// in place before anything asks for their interfaces.
void InstallSkinAccessibility();

}  // namespace quorin
