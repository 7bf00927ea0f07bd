// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <ostream>

#include "platform/web/key_table.h"

namespace quorin {

// Looks up key presses, menu shortcuts and zoom factors in literal tables and compares the
// answers, with no window or page involved. A command is an action plus a page number, and a
// failed comparison prints both through this function. GoogleTest finds it by the argument's
// namespace, so it stays in quorin, outside the unnamed namespace below.
void PrintTo(const PageKeyCommand& command, std::ostream* out) {
    *out << "action " << static_cast<int>(command.action) << " page " << command.page;
}

namespace {

using A = PageKeyAction;
constexpr auto kIn = KeyPlace::InPage;
constexpr auto kOut = KeyPlace::OutsidePages;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
// Qt reports a keypad key as the ordinary key plus this modifier, so a binding has to tolerate it:
// Ctrl with keypad 2 arrives as Ctrl, Keypad and Key_2.
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// Keys as the window system delivers them (xdotool's ctrl+plus comes as Ctrl+Shift+"+",
// ctrl+shift+Tab as Ctrl+Shift+Backtab), in a page and outside the pages.
TEST(PageKeysTest, EachKeyHasItsCommand) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // The expected command in each place. Empty braces stand for a default command, meaning
        // the key is not taken; page counts from 0, so Ctrl+3 expects 2.
        PageKeyCommand inPage, outside;
    };
    // Modifiers have to match the binding: Ctrl+R reloads, but Ctrl+Alt+R gives nothing. Plus is
    // the looser one, accepted with or without Shift, since many layouts need Shift to type it.
    // Page digits end at 5, so Ctrl+6 yields no command.
    const Case cases[] = {
        {"F5", Qt::Key_F5, kNone, {A::Reload}, {A::Reload}},
        {"Ctrl+R", Qt::Key_R, kCtrl, {A::Reload}, {A::Reload}},
        {"Shift+F5", Qt::Key_F5, kShift, {A::ReloadBypassingCache}, {A::ReloadBypassingCache}},
        {"Ctrl+Shift+R",
         Qt::Key_R,
         kCtrl | kShift,
         {A::ReloadBypassingCache},
         {A::ReloadBypassingCache}},
        {"Ctrl+Tab", Qt::Key_Tab, kCtrl, {A::NextPage}, {A::NextPage}},
        {"Ctrl+PgDn", Qt::Key_PageDown, kCtrl, {A::NextPage}, {A::NextPage}},
        {"Ctrl+Shift+Backtab",
         Qt::Key_Backtab,
         kCtrl | kShift,
         {A::PreviousPage},
         {A::PreviousPage}},
        {"Ctrl+Shift+Tab", Qt::Key_Tab, kCtrl | kShift, {A::PreviousPage}, {A::PreviousPage}},
        {"Ctrl+PgUp", Qt::Key_PageUp, kCtrl, {A::PreviousPage}, {A::PreviousPage}},
        {"Ctrl+1", Qt::Key_1, kCtrl, {A::GoToPage, 0}, {A::GoToPage, 0}},
        {"Ctrl+3", Qt::Key_3, kCtrl, {A::GoToPage, 2}, {A::GoToPage, 2}},
        {"Ctrl+5", Qt::Key_5, kCtrl, {A::GoToPage, 4}, {A::GoToPage, 4}},
        {"Ctrl+keypad 2", Qt::Key_2, kCtrl | kKeypad, {A::GoToPage, 1}, {A::GoToPage, 1}},
        {"Ctrl+6", Qt::Key_6, kCtrl, {}, {}},
        {"Ctrl++", Qt::Key_Plus, kCtrl, {A::ZoomIn}, {A::ZoomIn}},
        {"Ctrl+Shift++", Qt::Key_Plus, kCtrl | kShift, {A::ZoomIn}, {A::ZoomIn}},
        {"Ctrl+=", Qt::Key_Equal, kCtrl, {A::ZoomIn}, {A::ZoomIn}},
        {"Ctrl+keypad +", Qt::Key_Plus, kCtrl | kKeypad, {A::ZoomIn}, {A::ZoomIn}},
        {"Ctrl+-", Qt::Key_Minus, kCtrl, {A::ZoomOut}, {A::ZoomOut}},
        {"Ctrl+keypad -", Qt::Key_Minus, kCtrl | kKeypad, {A::ZoomOut}, {A::ZoomOut}},
        {"Ctrl+0", Qt::Key_0, kCtrl, {A::ZoomReset}, {A::ZoomReset}},
        {"Alt+Left", Qt::Key_Left, kAlt, {A::Back}, {A::Back}},
        {"Alt+Right", Qt::Key_Right, kAlt, {A::Forward}, {A::Forward}},
        {"F11", Qt::Key_F11, kNone, {A::FullScreen}, {A::FullScreen}},
        {"Ctrl+M", Qt::Key_M, kCtrl, {A::ToggleSound}, {A::ToggleSound}},
        {"Ctrl+Shift+M", Qt::Key_M, kCtrl | kShift, {A::MiniPlayer}, {A::MiniPlayer}},
        {"Shift+M", Qt::Key_M, kShift, {}, {}},
        {"Ctrl+Alt+M", Qt::Key_M, kCtrl | kAlt, {}, {}},
        // In a page the engine opens the page's own menu for these.
        {"Menu", Qt::Key_Menu, kNone, {}, {A::ProgramMenu}},
        {"Shift+F10", Qt::Key_F10, kShift, {}, {A::ProgramMenu}},
        // Not the portal's: plain keys, other modifiers, more modifiers than the binding.
        {"R", Qt::Key_R, kNone, {}, {}},
        {"Left", Qt::Key_Left, kNone, {}, {}},
        {"Tab", Qt::Key_Tab, kNone, {}, {}},
        {"Shift+Backtab", Qt::Key_Backtab, kShift, {}, {}},
        {"Ctrl+Alt+R", Qt::Key_R, kCtrl | kAlt, {}, {}},
        {"Ctrl+Alt+Left", Qt::Key_Left, kCtrl | kAlt, {}, {}},
        {"Ctrl+Left", Qt::Key_Left, kCtrl, {}, {}},
        {"Alt+F5", Qt::Key_F5, kAlt, {}, {}},
        {"Ctrl+F11", Qt::Key_F11, kCtrl, {}, {}},
        {"Escape", Qt::Key_Escape, kNone, {}, {}},
        {"F10", Qt::Key_F10, kNone, {}, {}},
        {"Ctrl+Menu", Qt::Key_Menu, kCtrl, {}, {}},
        {"M", Qt::Key_M, kNone, {}, {}},
        {"Ctrl+A", Qt::Key_A, kCtrl, {}, {}},
    };
    // Both places are asked for every row, so a binding that works in just one of them is caught.
    // The two columns differ only for Menu and Shift+F10.
    for (const Case& c : cases) {
        EXPECT_EQ(PageKeyFor(c.key, c.modifiers, kIn), c.inPage) << c.name << " in a page";
        EXPECT_EQ(PageKeyFor(c.key, c.modifiers, kOut), c.outside) << c.name << " outside";
    }
}

// The menu entries show the first key of their action, written as the desktop writes keys.
TEST(PageKeysTest, MenuEntriesShowTheFirstKey) {
    // Ctrl+R reloads as well, but the entry has room for one key, and F5 is the one expected.
    EXPECT_EQ(ShownKey(A::Reload), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(ShownKey(A::Back), QKeySequence(Qt::ALT | Qt::Key_Left));
    EXPECT_EQ(ShownKey(A::Forward), QKeySequence(Qt::ALT | Qt::Key_Right));
    EXPECT_EQ(ShownKey(A::MiniPlayer), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    // An action without a key gives an empty sequence, not some placeholder text.
    EXPECT_EQ(ShownKey(A::None), QKeySequence());
}

TEST(PageKeysTest, ZoomStepsStayWithinHalfAndDouble) {
    // A starting factor with the factor expected one step in and one step out.
    struct Case {
        double from;
        double in, out;
    };
    // A factor within a hair of a step counts as that step. From 1.1000001 the step out is 1.0,
    // where a strict comparison would give 1.1 and seem to do nothing; 1.2499 likewise goes in to
    // 1.5, not 1.25. At the ends the factor stays put: 2.0 in is 2.0, 0.5 out is 0.5. From beyond
    // the range both directions land on the nearer end, so 5.0 gives 2.0 even when zooming in.
    const Case cases[] = {
        {1.0, 1.1, 0.9},
        {1.1, 1.25, 1.0},
        {0.9, 1.0, 0.8},
        {0.5, 0.67, 0.5},
        {0.67, 0.75, 0.5},
        {1.75, 2.0, 1.5},
        {2.0, 2.0, 1.75},
        // Between steps (the engine's own zoom, a rounded factor): the next step either way.
        {1.05, 1.1, 1.0},
        {1.2, 1.25, 1.1},
        {0.6, 0.67, 0.5},
        {1.1000001, 1.25, 1.0},
        {1.2499, 1.5, 1.1},
        // Outside the range: back into it.
        {0.25, 0.5, 0.5},
        {5.0, 2.0, 2.0},
        {2.1, 2.0, 2.0},
        {0.45, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StepZoom(c.from, 1), c.in) << "in from " << c.from;
        EXPECT_DOUBLE_EQ(StepZoom(c.from, -1), c.out) << "out from " << c.from;
        // Direction 0 resets to 1.0 whatever the starting factor, including those outside the
        // range.
        EXPECT_DOUBLE_EQ(StepZoom(c.from, 0), 1.0) << "back from " << c.from;
    }
}

}  // namespace
}  // namespace quorin
