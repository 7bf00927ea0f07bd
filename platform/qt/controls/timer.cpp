// SPDX-License-Identifier: MIT
// Timer: reports a tick every period; no widget of its own.
#include <QTimer>

#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

QWidget* MakeTimer(const ControlSite& site) {
    auto* timer = new QTimer(site.window);
    timer->setObjectName(FromGbk(site.control.name));
    // A period of 0 never fires: such a timer is never started.
    if (site.control.timerPeriodMs > 0) {
        QObject::connect(timer, &QTimer::timeout, site.context,
                         [report = site.report] { report(Event::Tick); });
        timer->start(site.control.timerPeriodMs);
    }
    return nullptr;
}

}  // namespace quorin
