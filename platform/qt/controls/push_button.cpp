// SPDX-License-Identifier: MIT
// Push button: the style's plain button with its caption; reports clicks.
#include <QPushButton>

#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"

namespace quorin {

QWidget* MakePushButton(const ControlContext& context) {
    auto* button = new QPushButton(FromGbk(context.control.caption), context.parent);
    QObject::connect(button, &QAbstractButton::clicked, context.receiver,
                     [report = context.report] { report(Event::Clicked); });
    return button;
}

}  // namespace quorin
