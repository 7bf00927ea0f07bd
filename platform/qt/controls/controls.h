// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

#include "app/definitions.h"
#include "assets/skin_palette.h"
#include "platform/qt/skin_picture.h"

class QObject;
class QWidget;

namespace quorin {

class SkinWindow;
class WebPages;

// What a control is built with: where it goes, and how it reports its events.
struct ControlContext {
    const ControlDefinition& control;
    QWidget* parent;     // the window, or the tab page the control sits on
    SkinWindow* window;  // the control's window; owns what is not a widget (a timer)
    QObject* receiver;   // the receiver of the control's connections: they die with it
    std::function<void(Event)> report;  // runs the program's handler for this control's event
    WebPages& web;                      // makes the web pages
};

// Makes the widget of one control kind from its definition: what only that kind has (text,
// pictures, colours, the events it reports). The host then names and places the widget and
// gives it what every widget has (font, focus, cursor, tip, visibility). Null for a control
// without a widget of its own.
using ControlFactory = QWidget* (*)(const ControlContext& context);

struct ControlKindInfo {
    ControlKind kind;
    ControlFactory make;
    // Holds pages for other controls: built before the others, whatever its place in the list,
    // and only named and placed by the host.
    bool container = false;
};

// The row of a kind in the table of control kinds (controls.cpp).
const ControlKindInfo& InfoOf(ControlKind kind);

// One factory per kind, each in the file of its kind in this folder.
QWidget* MakeLabel(const ControlContext& context);
QWidget* MakeWebView(const ControlContext& context);
QWidget* MakeTabControl(const ControlContext& context);
QWidget* MakeImageButton(const ControlContext& context);
QWidget* MakePushButton(const ControlContext& context);
QWidget* MakeSkinnedPushButton(const ControlContext& context);
QWidget* MakeEditBox(const ControlContext& context);
QWidget* MakeTimer(const ControlContext& context);
QWidget* MakeMenuSkin(const ControlContext& context);

// The style sheet a menu skin gives its window's popup menus (menu_skin.cpp).
QString MenuStyleSheet(const ControlDefinition& skin);

// Shared by the factories and the host.
SkinPicture Picture(std::string_view asset);
QColor ToColor(Rgb rgb);
// A colour of the skin's palette (assets/skin_palette.h, drawn with the pictures).
constexpr QColor FromSkin(skin::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}
// The installed faces with Chinese glyphs a named face falls back to, in order.
QStringList CjkFallbackFaces();
// A face that names no font is the platform's default GUI font. Named faces fall back to an
// installed CJK face, so Chinese never shows as boxes.
QFont MakeFont(const Font& font);

}  // namespace quorin
