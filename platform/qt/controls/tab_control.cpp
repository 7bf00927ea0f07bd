// SPDX-License-Identifier: MIT
// Tab control: a page per caption (SkinTabControl); controls with a page number are built on
// their page.
#include <QStringList>

#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

QWidget* MakeTabControl(const ControlContext& context) {
    QStringList captions;
    for (std::string_view caption : context.control.tabCaptions) captions << FromGbk(caption);
    return new SkinTabControl(captions, MakeFont(context.control.font),
                              context.control.tabBarHeight, context.parent);
}

}  // namespace quorin
