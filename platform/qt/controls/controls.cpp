// SPDX-License-Identifier: MIT
#include "platform/qt/controls/controls.h"

#include <QApplication>
#include <cstddef>
#include <iterator>

#include "platform/qt/gbk.h"

namespace quorin {
namespace {

// One row per control kind, in the order of ControlKind.
// clang-format off
constexpr ControlKindInfo kKinds[] = {
    // kind                         factory                  container
    {ControlKind::Label,             &MakeLabel,              false},
    {ControlKind::WebView,           &MakeWebView,            false},
    {ControlKind::TabControl,        &MakeTabControl,         true},
    {ControlKind::ImageButton,       &MakeImageButton,        false},
    {ControlKind::PushButton,        &MakePushButton,         false},
    {ControlKind::SkinnedPushButton, &MakeSkinnedPushButton,  false},
    {ControlKind::EditBox,           &MakeEditBox,            false},
    {ControlKind::Timer,             &MakeTimer,              false},
    {ControlKind::MenuSkin,          &MakeMenuSkin,           false},
};
// clang-format on

constexpr bool EveryKindInItsPlace() {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
    return std::size(kKinds) == static_cast<std::size_t>(ControlKind::MenuSkin) + 1;
}
static_assert(EveryKindInItsPlace(), "kKinds has one row per ControlKind, in its order");

}  // namespace

const ControlKindInfo& InfoOf(ControlKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

SkinPicture Picture(std::string_view asset) {
    return SkinPicture::Load(asset);
}

QColor ToColor(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QStringList CjkFallbackFaces() {
    return {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
}

QFont MakeFont(const Font& font) {
    if (font.face.empty()) return QApplication::font();
    QFont result;
    result.setFamilies(QStringList{FromGbk(font.face)} + CjkFallbackFaces());
    result.setPixelSize(font.pixelHeight);
    result.setBold(font.bold);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

}  // namespace quorin
