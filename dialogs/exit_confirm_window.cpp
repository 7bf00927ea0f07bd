// SPDX-License-Identifier: MIT
#include "app/control_names.h"
#include "app/window_registry.h"
#include "dialogs/handlers.h"
#include "platform/ui_host.h"

namespace quorin {
namespace {

constexpr Font kBold12{.face = "宋体", .pixelHeight = 12, .bold = true};
// Skin colours of the two push buttons, by state: normal, mouse-over, pressed.
constexpr std::array<Rgb, 3> kButtonStates{{{236, 233, 216}, {255, 252, 235}, {236, 233, 216}}};

// clang-format off
constexpr ControlDefinition kControls[] = {
    {.kind = ControlKind::ImageButton, .name = exit_window::kCloseButton, .left = 307, .top = 0, .width = 32, .height = 22,
     .pictures = {"exit_close_normal.bmp", "exit_close_hover.bmp", "exit_close_normal.bmp"}, .tip = "关闭"},
    {.kind = ControlKind::SkinnedPushButton, .name = exit_window::kCancelButton, .left = 192, .top = 120, .width = 71, .height = 23,
     .focusable = true, .caption = "取消退出", .pictures = {"button_face.bmp"}, .handCursor = true,
     .stateColors = kButtonStates},
    {.kind = ControlKind::SkinnedPushButton, .name = exit_window::kConfirmButton, .left = 64, .top = 120, .width = 71, .height = 23,
     .focusable = true, .caption = "确认退出", .pictures = {"button_face.bmp"}, .handCursor = true,
     .stateColors = kButtonStates},
    {.kind = ControlKind::Label, .name = exit_window::kQuestionLabel, .left = 72, .top = 80, .width = 192, .height = 24,
     .caption = "请您确认是否退出Quorin网络电视？", .textColor = {0, 0, 0}, .font = kBold12},
    {.kind = ControlKind::Label, .name = exit_window::kTitleLabel, .left = 8, .top = 0, .width = 88, .height = 24,
     .caption = "您确认退出吗？", .textColor = {255, 255, 255}, .font = kBold12},
};

// The window's title names another product than its label does ("退出Velmor网络电视"): the
// title as the portal has always shown it, on purpose. Keep it as it stands.
constexpr WindowDefinition kExitConfirmWindow{
    .id = WindowId::ExitConfirm, .name = "ExitConfirmWindow", .left = 50, .top = 50, .width = 339, .height = 204,
    .title = "退出Velmor网络电视", .background = "exit_background.bmp", .controls = kControls, .closeControl = exit_window::kCloseButton,
};
// clang-format on

}  // namespace

const WindowDefinition& ExitConfirmWindowDefinition() {
    return kExitConfirmWindow;
}

void OnCloseButtonClicked(UiHost& host) {
    host.LoadWindowModal(ExitConfirmWindowDefinition());
}
void OnMenuExit(UiHost& host) {
    host.LoadWindowModal(ExitConfirmWindowDefinition());
}
void OnExitConfirmClicked(UiHost& host) {
    host.EndProgram(0);
}
void OnExitCancelClicked(UiHost& host) {
    host.CloseWindow(WindowId::ExitConfirm);
}
void OnExitCloseClicked(UiHost& host) {
    host.CloseWindow(WindowId::ExitConfirm);
}

}  // namespace quorin
