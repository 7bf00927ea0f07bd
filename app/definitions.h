// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Window definitions are compiled-in data. Every string literal of the core is compiled with
// GBK as the execution character set, so the captions below are GBK bytes, exactly what the
// platform receives as Text.
namespace quorin {

class UiHost;

enum class WindowId { Main, About, ExitConfirm };

enum class ControlKind {
    Label,              // caption drawn transparently over the background
    WebView,            // embedded browser on one address
    TabControl,         // pages that hold child controls
    ImageButton,        // borderless button drawn only with pictures
    PushButton,         // a plain push button
    SkinnedPushButton,  // a face picture with the caption on top, hand cursor
    EditBox,            // read-only multi-line text
    Timer,              // period in milliseconds; 0 never fires
    MenuSkin,           // draws the window's popup menu
};

enum class Event { Created, Clicked, Tick, MenuSkinFirst };

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// An empty face means the platform's default GUI font.
struct Font {
    std::string_view face{};
    int pixelHeight = 0;
    bool bold = false;
};

// Picture asset names in state order: normal, mouse-over, pressed, disabled. Empty means none.
using Pictures = std::array<std::string_view, 4>;

struct ControlDefinition {
    ControlKind kind{};
    std::string_view name{};
    int page = 0;  // 0: child of the window; n: child of page n of the window's tab control
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool focusable = false;
    std::string_view caption{};  // label, push buttons, edit box content
    Rgb textColor{};
    Rgb backgroundColor{255, 255, 255};  // edit box
    Font font{};
    Pictures pictures{};     // image button; [0] is a skinned button's face
    std::string_view tip{};  // tooltip and accessible name of a pictured button
    std::string_view url{};  // web view
    std::span<const std::string_view> tabCaptions{};  // tab control, in page order
    // Tab control: the height of its row of tabs. Its pages start below it, and the controls
    // on them are placed from the tab control's top-left corner, row included.
    int tabBarHeight = 0;
    int timerPeriodMs = 0;
    bool handCursor = false;
    std::array<Rgb, 3> stateColors{};  // skinned push button: normal, mouse-over, pressed
    std::span<const Rgb> palette{};    // menu skin
    // What a screen reader calls a control that shows no name of its own: an edit box's text
    // is its value, not its name. Captions and tips name the other controls.
    std::string_view accessibleName{};
};

struct MenuItemDefinition {
    int level = 0;  // 0 top level, 1 and 2 nested under the nearest preceding lower level
    std::string_view text{};
    bool visible = true;
};

struct WindowDefinition {
    WindowId id{};
    std::string_view name{};
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::string_view title{};
    std::string_view background{};  // picture asset drawn unscaled from the top-left corner
    std::string_view icon{};
    std::span<const ControlDefinition> controls{};
    std::span<const MenuItemDefinition> menu{};
    // The button a close request from the desktop (Alt+F4, the task bar, Esc in a dialog)
    // stands for: the window is closed only the way that button would close it.
    std::string_view closeControl{};
    // The button that pops up the window's menu: a keyboard user's menu key stands for it.
    std::string_view menuControl{};
    // The label that draws the window's title on its skin. A window without a title of its own
    // is named after it for a screen reader.
    std::string_view titleControl{};
};

using Handler = void (*)(UiHost&);

// A source is a control's name, a menu item's text, or empty for the window itself.
struct EventBinding {
    WindowId window{};
    std::string_view source{};
    Event event{};
    Handler handler = nullptr;
};

}  // namespace quorin
