// SPDX-License-Identifier: MIT
// Push button: the style's plain button with its caption; reports clicks.
#include <QPushButton>

#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"

namespace quorin {

QWidget* MakePushButton(const ControlSite& site) {
    auto* button = new QPushButton(FromGbk(site.control.caption), site.parent);
    QObject::connect(button, &QAbstractButton::clicked, site.context,
                     [report = site.report] { report(Event::Clicked); });
    return button;
}

}  // namespace quorin
