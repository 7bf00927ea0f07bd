// SPDX-License-Identifier: MIT
// Edit box: read-only multi-line text that can be selected, with a vertical scroll bar.
#include <QPlainTextEdit>

#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"

namespace quorin {

QWidget* MakeEditBox(const ControlSite& site) {
    auto* edit = new QPlainTextEdit(site.parent);
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setFrameShape(QFrame::Box);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, ToColor(site.control.textColor));
    palette.setColor(QPalette::Base, ToColor(site.control.backgroundColor));
    edit->setPalette(palette);
    edit->setPlainText(FromGbk(site.control.caption));
    return edit;
}

}  // namespace quorin
