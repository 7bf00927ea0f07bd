// SPDX-License-Identifier: MIT
#include "app/control_names.h"
#include "app/product.h"
#include "app/site.h"
#include "app/window_registry.h"
#include "dialogs/handlers.h"
#include "platform/ui_host.h"

namespace quorin {
namespace {

constexpr Rgb kLinkBlue{0, 136, 255};

// clang-format off
constexpr ControlDefinition kControls[] = {
    {.kind = ControlKind::ImageButton, .name = about_window::kCloseButton, .left = 350, .top = 1, .width = 31, .height = 21,
     .pictures = {"close_normal.bmp", "close_hover.bmp"}, .tip = "关闭"},
    {.kind = ControlKind::ImageButton, .name = about_window::kOkButton, .left = 298, .top = 243, .width = 69, .height = 21,
     .pictures = {"ok_normal.bmp", "ok_hover.bmp"}, .tip = "确定"},
    {.kind = ControlKind::Label, .name = about_window::kSiteLabel, .left = 16, .top = 152, .width = 160, .height = 16,
     .caption = "http://" QUORIN_MAIN_SITE_HOST, .textColor = kLinkBlue,
     .font = {.face = "宋体", .pixelHeight = 12, .bold = true}},
    {.kind = ControlKind::EditBox, .name = about_window::kNoticeBox, .left = 11, .top = 172, .width = 361, .height = 58,
     .focusable = true,
     .caption = "   本软件由Quorin工作室独立编写，Quorin工作室享有本软件的全部权利。对恶意破解、"
                "修改或擅自传播本软件者，我们将通过法律手段追究其责任。本软件所播放的全部内容均来自"
                "互联网，与Quorin工作室无关。欢迎加入官方QQ群：" QUORIN_CHAT_GROUP_NUMBER "，与大家一起交流！",
     .textColor = {0, 0, 0}, .backgroundColor = {255, 255, 255}, .accessibleName = "软件声明"},
    {.kind = ControlKind::Label, .name = about_window::kCopyrightLabel, .left = 16, .top = 136, .width = 360, .height = 16,
     .caption = "Copyright (c) Quorin Studio. All Rights Reserved.", .textColor = kLinkBlue,
     .font = {.face = "宋体", .pixelHeight = 12, .bold = true}},
    {.kind = ControlKind::Label, .name = about_window::kRightsLabel, .left = 16, .top = 112, .width = 264, .height = 24,
     .caption = "Quorin工作室 版权所有  作者QQ：" QUORIN_AUTHOR_ACCOUNT_NUMBER, .textColor = kLinkBlue},
    {.kind = ControlKind::Label, .name = about_window::kVersionLabel, .left = 16, .top = 96, .width = 200, .height = 16,
     .caption = QUORIN_PRODUCT_TITLE " — V" QUORIN_VERSION, .textColor = kLinkBlue,
     .font = {.face = "宋体", .pixelHeight = 14, .bold = true}},
    {.kind = ControlKind::Label, .name = about_window::kTitleLabel, .left = 8, .top = 0, .width = 80, .height = 24,
     .caption = "关于Quorin", .textColor = {255, 255, 255},
     .font = {.face = "宋体", .pixelHeight = 14, .bold = true}},
};

constexpr WindowDefinition kAboutWindow{
    .id = WindowId::About, .name = "AboutWindow", .left = 50, .top = 50, .width = 382, .height = 270,
    .title = "", .background = "about_background.bmp", .controls = kControls, .closeControl = about_window::kCloseButton,
    .titleControl = about_window::kTitleLabel,
};
// clang-format on

}  // namespace

const WindowDefinition& AboutWindowDefinition() {
    return kAboutWindow;
}

void OnMenuAbout(UiHost& host) {
    host.LoadWindowModal(AboutWindowDefinition());
}
void OnAboutOkClicked(UiHost& host) {
    host.CloseWindow(WindowId::About);
}
void OnAboutCloseClicked(UiHost& host) {
    host.CloseWindow(WindowId::About);
}

}  // namespace quorin
