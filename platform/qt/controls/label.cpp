// SPDX-License-Identifier: MIT
// Label: a caption drawn transparently over the window's background (SkinLabel).
#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

QWidget* MakeLabel(const ControlContext& context) {
    auto* label = new SkinLabel(context.parent);
    label->setText(FromGbk(context.control.caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToColor(context.control.textColor));
    label->setPalette(palette);
    return label;
}

}  // namespace quorin
