// SPDX-License-Identifier: MIT
// Label: a caption drawn transparently over the window's background (SkinLabel).
#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

QWidget* MakeLabel(const ControlSite& site) {
    auto* label = new SkinLabel(site.parent);
    label->setText(FromGbk(site.control.caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToColor(site.control.textColor));
    label->setPalette(palette);
    return label;
}

}  // namespace quorin
