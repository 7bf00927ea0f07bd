// SPDX-License-Identifier: MIT
// Menu skin: no widget; it styles the window's popup menus (the host applies MenuStyleSheet).
#include "platform/qt/controls/controls.h"
#include "platform/qt/gbk.h"

namespace quorin {

QWidget* MakeMenuSkin(const ControlContext&) {
    return nullptr;
}

// The menu skin's palette, by element: [0] menu background, [1] separators, [2] the
// selected entry's fill, [4] the item background,
// [5] a selected disabled entry, [6] the selected entry's frame, [7] disabled text, [8] the
// menu's outer frame. [3] repeats [2] and has no element of its own.
QString MenuStyleSheet(const ControlDefinition& skin) {
    const auto css = [&](std::size_t i) {
        return i < skin.palette.size() ? ToColor(skin.palette[i]).name()
                                       : QStringLiteral("#000000");
    };
    QString sheet = QStringLiteral(
        "QMenu { background-color: {c0}; border: 1px solid {c8}; padding: 2px;"
        " font-family: {faces}; font-size: {size}px; }"
        "QMenu::item { background-color: {c4}; color: #000000; padding: 4px 28px 4px 22px;"
        " border: 1px solid transparent; }"
        "QMenu::item:selected { background-color: {c2}; border: 1px solid {c6}; }"
        "QMenu::item:selected:!enabled { background-color: {c5}; }"
        "QMenu::item:disabled { color: {c7}; }"
        "QMenu::separator { height: 1px; background: {c1}; margin: 2px 4px; }");
    for (std::size_t i = 0; i < 9; ++i) sheet.replace(QStringLiteral("{c%1}").arg(i), css(i));
    QStringList faces;
    for (const QString& face : QStringList{FromGbk(skin.font.face)} + CjkFallbackFaces())
        faces << u'\'' + face + u'\'';
    sheet.replace(QStringLiteral("{faces}"), faces.join(QStringLiteral(", ")));
    sheet.replace(QStringLiteral("{size}"),
                  QString::number(skin.font.pixelHeight > 0 ? skin.font.pixelHeight : 12));
    return sheet;
}

}  // namespace quorin
