// SPDX-License-Identifier: MIT
// Timer: reports a tick every period; no widget of its own.
#include <QTimer>

#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

QWidget* MakeTimer(const ControlContext& context) {
    auto* timer = new QTimer(context.window);
    timer->setObjectName(FromGbk(context.control.name));
    // A period of 0 never fires: such a timer is never started.
    if (context.control.timerPeriodMs > 0) {
        QObject::connect(timer, &QTimer::timeout, context.receiver,
                         [report = context.report] { report(Event::Tick); });
        timer->start(context.control.timerPeriodMs);
    }
    return nullptr;
}

}  // namespace quorin
