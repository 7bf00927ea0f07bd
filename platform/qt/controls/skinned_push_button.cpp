// SPDX-License-Identifier: MIT
// Skinned push button: a face picture with the caption on top, coloured by state
// (SkinnedPushButton); reports clicks.
#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

QWidget* MakeSkinnedPushButton(const ControlContext& context) {
    const ControlDefinition& control = context.control;
    auto* button =
        new SkinnedPushButton(Picture(control.pictures[0]),
                              {ToColor(control.stateColors[0]), ToColor(control.stateColors[1]),
                               ToColor(control.stateColors[2])},
                              context.parent);
    button->setText(FromGbk(control.caption));
    QObject::connect(button, &QAbstractButton::clicked, context.receiver,
                     [report = context.report] { report(Event::Clicked); });
    return button;
}

}  // namespace quorin
