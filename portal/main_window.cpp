// SPDX-License-Identifier: MIT
#include "app/control_names.h"
#include "app/product.h"
#include "app/site.h"
#include "app/window_registry.h"

namespace quorin {
namespace {

constexpr Rgb kWhite{255, 255, 255};
// The tab control's row of tabs; the web views on its pages sit just below it.
constexpr int kTabBarHeight = 23;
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
    {.kind = ControlKind::MenuSkin, .name = main_window::kMenuSkin, .left = 424, .top = 8, .width = 32, .height = 32,
     .visible = false, .font = {.face = "宋体", .pixelHeight = 12}, .palette = kMenuPalette},
    {.kind = ControlKind::Label, .name = main_window::kNoticeLabel, .left = 96, .top = 472, .width = 472, .height = 24,
     .caption = "公告：", .textColor = kWhite},
    {.kind = ControlKind::Label, .name = main_window::kCountLabel, .left = 624, .top = 472, .width = 72, .height = 24,
     .caption = "透明标签", .textColor = kWhite},
    {.kind = ControlKind::Label, .name = main_window::kCountCaptionLabel, .left = 576, .top = 472, .width = 48, .height = 24,
     .caption = "当前有：", .textColor = kWhite},
    {.kind = ControlKind::PushButton, .name = main_window::kCountButton, .left = 648, .top = 472, .width = 48, .height = 24,
     .visible = false, .focusable = true},
    {.kind = ControlKind::Timer, .name = main_window::kCountTimer, .left = 616, .top = 472, .width = 32, .height = 24,
     .visible = false, .timerPeriodMs = 0},
    {.kind = ControlKind::WebView, .name = main_window::kContactView, .page = 5, .left = 1, .top = kTabBarHeight, .width = 696, .height = 420,
     .url = "http://" QUORIN_MAIN_SITE_HOST "/lx.htm"},
    {.kind = ControlKind::WebView, .name = main_window::kAnnouncementsView, .page = 4, .left = 1, .top = kTabBarHeight, .width = 696, .height = 420,
     .url = "http://" QUORIN_MAIN_SITE_HOST "/gg.htm"},
    // No scheme in the sponsors' address, as the portal has always had it: the host reads an
    // address without one as http (UrlFromText). Deliberate; the tests hold it so.
    {.kind = ControlKind::WebView, .name = main_window::kSponsorsView, .page = 3, .left = 1, .top = kTabBarHeight, .width = 697, .height = 420,
     .url = QUORIN_MAIN_SITE_HOST "/gg02.htm"},
    {.kind = ControlKind::WebView, .name = main_window::kLiveView, .page = 1, .left = 1, .top = kTabBarHeight, .width = 697, .height = 420,
     .url = "http://" QUORIN_TV_SITE_HOST "/LIve.Asp"},
    {.kind = ControlKind::WebView, .name = main_window::kGuideView, .page = 2, .left = 1, .top = kTabBarHeight, .width = 697, .height = 420,
     .url = "http://" QUORIN_TV_SITE_HOST "/?节目预告"},
    {.kind = ControlKind::TabControl, .name = main_window::kTabs, .left = 0, .top = 22, .width = 696, .height = 444,
     .font = {.face = "宋体", .pixelHeight = 12}, .tabCaptions = kTabCaptions, .tabBarHeight = kTabBarHeight},
    {.kind = ControlKind::Label, .name = main_window::kTitleLabel, .left = 8, .top = 0, .width = 296, .height = 24,
     .caption = QUORIN_PRODUCT_TITLE, .textColor = kWhite, .font = kTitleFont},
    {.kind = ControlKind::ImageButton, .name = main_window::kHomeButton, .left = 575, .top = 2, .width = 19, .height = 18,
     .pictures = {"home_normal.bmp", "home_hover.bmp"}, .tip = "官方首页"},
    {.kind = ControlKind::ImageButton, .name = main_window::kMenuButton, .left = 596, .top = 2, .width = 19, .height = 18,
     .pictures = {"menu_normal.bmp", "menu_hover.bmp"}, .tip = "主菜单"},
    {.kind = ControlKind::ImageButton, .name = main_window::kMinimizeButton, .left = 622, .top = 2, .width = 19, .height = 18,
     .pictures = {"minimize_normal.bmp", "minimize_hover.bmp"}, .tip = "最小化"},
    {.kind = ControlKind::ImageButton, .name = main_window::kCloseButton, .left = 666, .top = 1, .width = 31, .height = 21,
     .pictures = {"close_normal.bmp", "close_hover.bmp"}, .tip = "关闭"},
};

constexpr MenuItemDefinition kMenu[] = {
    {.level = 0, .text = main_window::kMenu, .visible = false},
    {.level = 1, .text = main_window::kHelpMenu},
    {.level = 2, .text = main_window::kQqGroupHelpEntry},
    {.level = 2, .text = main_window::kMailHelpEntry},
    {.level = 2, .text = main_window::kForumHelpEntry},
    {.level = 1, .text = main_window::kSponsorMenu},
    {.level = 2, .text = main_window::kTenpaySponsorEntry},
    {.level = 2, .text = main_window::kAdClickSponsorEntry},
    {.level = 1, .text = main_window::kAboutMenu},
    {.level = 2, .text = main_window::kAboutEntry},
    {.level = 1, .text = main_window::kExitEntry},
};

constexpr WindowDefinition kMainWindow{
    .id = WindowId::Main, .name = "MainWindow", .left = 50, .top = 50, .width = 698, .height = 498,
    .title = QUORIN_PRODUCT_TITLE, .background = "main_background.bmp", .icon = "quorin.ico",
    .controls = kControls, .menu = kMenu, .closeControl = main_window::kCloseButton,
    .menuControl = main_window::kMenuButton,
};
// clang-format on

}  // namespace

const WindowDefinition& MainWindowDefinition() {
    return kMainWindow;
}

}  // namespace quorin
