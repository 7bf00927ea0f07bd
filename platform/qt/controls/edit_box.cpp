// SPDX-License-Identifier: MIT
// Edit box: read-only multi-line text that can be selected, with a vertical scroll bar.
#include <QPlainTextEdit>

#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"

namespace quorin {

QWidget* MakeEditBox(const ControlContext& context) {
    auto* edit = new QPlainTextEdit(context.parent);
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setFrameShape(QFrame::Box);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, ToColor(context.control.textColor));
    palette.setColor(QPalette::Base, ToColor(context.control.backgroundColor));
    edit->setPalette(palette);
    edit->setPlainText(FromGbk(context.control.caption));
    return edit;
}

}  // namespace quorin
