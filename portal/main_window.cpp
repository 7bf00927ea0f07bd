// SPDX-License-Identifier: MIT
#include "app/site.h"
#include "app/window_registry.h"

namespace quorin {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Font kTitleFont{.face = "宋体", .pixelHeight = 14, .bold = true};

constexpr std::string_view kTabCaptions[] = {
    " 直播窗口 ", " 节目预告 ", " 广告赞助 ", " 最新公告 ", " 联系我们 ",
};

// The menu skin's palette: six colours for the menu body, then three for highlight and frame.
constexpr Rgb kMenuPalette[] = {
    {249, 248, 247}, {215, 212, 204}, {182, 189, 210}, {182, 189, 210}, {249, 248, 247},
    {182, 189, 210}, {10, 36, 106},   {166, 166, 166}, {141, 141, 141},
};

// clang-format off
constexpr ControlDefinition kControls[] = {
    {.kind = ControlKind::MenuSkin, .name = "超级菜单1", .left = 424, .top = 8, .width = 32, .height = 32,
     .visible = false, .font = {.face = "宋体", .pixelHeight = 12}, .palette = kMenuPalette},
    {.kind = ControlKind::Label, .name = "透明标签4", .left = 96, .top = 472, .width = 472, .height = 24,
     .caption = "公告：", .textColor = kWhite},
    {.kind = ControlKind::Label, .name = "透明标签3", .left = 624, .top = 472, .width = 72, .height = 24,
     .caption = "透明标签", .textColor = kWhite},
    {.kind = ControlKind::Label, .name = "透明标签2", .left = 576, .top = 472, .width = 48, .height = 24,
     .caption = "当前有：", .textColor = kWhite},
    {.kind = ControlKind::PushButton, .name = "按钮1", .left = 648, .top = 472, .width = 48, .height = 24,
     .visible = false, .focusable = true},
    {.kind = ControlKind::Timer, .name = "时钟1", .left = 616, .top = 472, .width = 32, .height = 24,
     .visible = false, .timerPeriodMs = 0},
    {.kind = ControlKind::WebView, .name = "超文本浏览框5", .page = 5, .left = 1, .top = 23, .width = 696, .height = 420,
     .url = "http://" QUORIN_MAIN_SITE_HOST "/lx.htm"},
    {.kind = ControlKind::WebView, .name = "超文本浏览框4", .page = 4, .left = 1, .top = 23, .width = 696, .height = 420,
     .url = "http://" QUORIN_MAIN_SITE_HOST "/gg.htm"},
    {.kind = ControlKind::WebView, .name = "超文本浏览框3", .page = 3, .left = 1, .top = 23, .width = 697, .height = 420,
     .url = QUORIN_MAIN_SITE_HOST "/gg02.htm"},
    {.kind = ControlKind::WebView, .name = "超文本浏览框2", .page = 1, .left = 1, .top = 23, .width = 697, .height = 420,
     .url = "http://" QUORIN_TV_SITE_HOST "/LIve.Asp"},
    {.kind = ControlKind::WebView, .name = "超文本浏览框1", .page = 2, .left = 1, .top = 23, .width = 697, .height = 420,
     .url = "http://" QUORIN_TV_SITE_HOST "/?节目预告"},
    {.kind = ControlKind::TabControl, .name = "高级选择夹1", .left = 0, .top = 22, .width = 696, .height = 444,
     .font = {.face = "宋体", .pixelHeight = 12}, .tabCaptions = kTabCaptions},
    {.kind = ControlKind::Label, .name = "透明标签1", .left = 8, .top = 0, .width = 296, .height = 24,
     .caption = "Quorin网络电视4", .textColor = kWhite, .font = kTitleFont},
    {.kind = ControlKind::ImageButton, .name = "图形按钮4", .left = 575, .top = 2, .width = 19, .height = 18,
     .pictures = {"home_normal.bmp", "home_hover.bmp"}, .tip = "官方首页"},
    {.kind = ControlKind::ImageButton, .name = "图形按钮3", .left = 596, .top = 2, .width = 19, .height = 18,
     .pictures = {"menu_normal.bmp", "menu_hover.bmp"}, .tip = "主菜单"},
    {.kind = ControlKind::ImageButton, .name = "图形按钮2", .left = 622, .top = 2, .width = 19, .height = 18,
     .pictures = {"minimize_normal.bmp", "minimize_hover.bmp"}, .tip = "最小化"},
    {.kind = ControlKind::ImageButton, .name = "图形按钮1", .left = 666, .top = 1, .width = 31, .height = 21,
     .pictures = {"close_normal.bmp", "close_hover.bmp"}, .tip = "关闭"},
};

constexpr MenuItemDefinition kMenu[] = {
    {.level = 0, .text = "文件", .visible = false},
    {.level = 1, .text = "在线帮助"},
    {.level = 2, .text = "QQ群帮助"},
    {.level = 2, .text = "邮箱帮助"},
    {.level = 2, .text = "论坛帮助"},
    {.level = 1, .text = "赞助我们"},
    {.level = 2, .text = "财付通赞助"},
    {.level = 2, .text = "广告点击赞助"},
    {.level = 1, .text = "关于我们"},
    {.level = 2, .text = "关于Quorin"},
    {.level = 1, .text = "退出"},
};

constexpr WindowDefinition kMainWindow{
    .id = WindowId::Main, .name = "MainWindow", .left = 50, .top = 50, .width = 698, .height = 498,
    .title = "Quorin网络电视4", .background = "main_background.bmp", .icon = "quorin.ico",
    .controls = kControls, .menu = kMenu, .closeControl = "图形按钮1",
};
// clang-format on

}  // namespace

const WindowDefinition& MainWindowDefinition() {
    return kMainWindow;
}

}  // namespace quorin
