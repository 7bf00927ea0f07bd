// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// The name of every control and menu entry that handlers, tests and benchmarks refer to, by
// window. A name is the control's object name on screen, so it never changes.
//
// The names are plain literals: in the core, whose literals are GBK, they are GBK bytes, which
// is what the host is given; a file compiled as UTF-8 (the Qt side's tests and benchmarks)
// reads the same names as UTF-8 (QString::fromUtf8).
namespace quorin {

namespace main_window {
// Title strip.
constexpr std::string_view kTitleLabel = "透明标签1";
constexpr std::string_view kHomeButton = "图形按钮4";
constexpr std::string_view kMenuButton = "图形按钮3";
constexpr std::string_view kMinimizeButton = "图形按钮2";
constexpr std::string_view kCloseButton = "图形按钮1";
// Body: the tab control and the web view on each of its pages.
constexpr std::string_view kTabs = "高级选择夹1";
constexpr std::string_view kLiveView = "超文本浏览框2";           // page 1
constexpr std::string_view kGuideView = "超文本浏览框1";          // page 2
constexpr std::string_view kSponsorsView = "超文本浏览框3";       // page 3
constexpr std::string_view kAnnouncementsView = "超文本浏览框4";  // page 4
constexpr std::string_view kContactView = "超文本浏览框5";        // page 5
// Status strip.
constexpr std::string_view kNoticeLabel = "透明标签4";
constexpr std::string_view kCountCaptionLabel = "透明标签2";
constexpr std::string_view kCountLabel = "透明标签3";
// Hidden: the count's button and timer, and the skin of the popup menu.
constexpr std::string_view kCountButton = "按钮1";
constexpr std::string_view kCountTimer = "时钟1";
constexpr std::string_view kMenuSkin = "超级菜单1";

// The popup menu: its hidden top-level entry, the submenus and their entries.
constexpr std::string_view kMenu = "文件";
constexpr std::string_view kHelpMenu = "在线帮助";
constexpr std::string_view kQqGroupHelpEntry = "QQ群帮助";
constexpr std::string_view kMailHelpEntry = "邮箱帮助";
constexpr std::string_view kForumHelpEntry = "论坛帮助";
constexpr std::string_view kSponsorMenu = "赞助我们";
constexpr std::string_view kTenpaySponsorEntry = "财付通赞助";
constexpr std::string_view kAdClickSponsorEntry = "广告点击赞助";
constexpr std::string_view kAboutMenu = "关于我们";
constexpr std::string_view kAboutEntry = "关于Quorin";
constexpr std::string_view kExitEntry = "退出";
}  // namespace main_window

namespace about_window {
constexpr std::string_view kTitleLabel = "透明标签1";
constexpr std::string_view kCloseButton = "图形按钮2";
constexpr std::string_view kVersionLabel = "透明标签2";
constexpr std::string_view kRightsLabel = "透明标签3";
constexpr std::string_view kCopyrightLabel = "透明标签4";
constexpr std::string_view kSiteLabel = "透明标签5";
constexpr std::string_view kNoticeBox = "编辑框1";
constexpr std::string_view kOkButton = "图形按钮1";
}  // namespace about_window

namespace exit_window {
constexpr std::string_view kTitleLabel = "透明标签8";
constexpr std::string_view kCloseButton = "图形按钮9";
constexpr std::string_view kQuestionLabel = "透明标签1";
constexpr std::string_view kConfirmButton = "超级按钮1";
constexpr std::string_view kCancelButton = "超级按钮2";
}  // namespace exit_window

}  // namespace quorin
