// SPDX-License-Identifier: MIT
// Image button: drawn only with its pictures, one per state (ImageButton); reports clicks.
#include <QObject>
#include <array>

#include "platform/qt/controls/controls.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

QWidget* MakeImageButton(const ControlContext& context) {
    std::array<SkinPicture, 4> pictures;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        pictures[i] = Picture(context.control.pictures[i]);
    auto* button = new ImageButton(std::move(pictures), context.parent);
    QObject::connect(button, &QAbstractButton::clicked, context.receiver,
                     [report = context.report] { report(Event::Clicked); });
    return button;
}

}  // namespace quorin
