// SPDX-License-Identifier: MIT
#include "platform/web/key_table.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorin {
namespace {

using A = PageKeyAction;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

enum class Where { Anywhere, OutsidePages };

struct Binding {
    int key;
    Qt::KeyboardModifiers modifiers;
    Where where;
    PageKeyCommand command;
};

// Every key of the portal. The first binding of an action is the one its menu entry shows.
// Shift+Tab arrives as Backtab; "+" is shifted on most layouts, and "=" shares its key.
// clang-format off
constexpr Binding kBindings[] = {
    {Qt::Key_F5,       kNone,      Where::Anywhere,     {A::Reload}},
    {Qt::Key_R,        kCtrl,      Where::Anywhere,     {A::Reload}},
    {Qt::Key_F5,       kShift,     Where::Anywhere,     {A::ReloadBypassingCache}},
    {Qt::Key_R,        kCtrlShift, Where::Anywhere,     {A::ReloadBypassingCache}},
    {Qt::Key_Tab,      kCtrl,      Where::Anywhere,     {A::NextPage}},
    {Qt::Key_PageDown, kCtrl,      Where::Anywhere,     {A::NextPage}},
    {Qt::Key_Backtab,  kCtrlShift, Where::Anywhere,     {A::PreviousPage}},
    {Qt::Key_Tab,      kCtrlShift, Where::Anywhere,     {A::PreviousPage}},
    {Qt::Key_PageUp,   kCtrl,      Where::Anywhere,     {A::PreviousPage}},
    {Qt::Key_1,        kCtrl,      Where::Anywhere,     {A::GoToPage, 0}},
    {Qt::Key_2,        kCtrl,      Where::Anywhere,     {A::GoToPage, 1}},
    {Qt::Key_3,        kCtrl,      Where::Anywhere,     {A::GoToPage, 2}},
    {Qt::Key_4,        kCtrl,      Where::Anywhere,     {A::GoToPage, 3}},
    {Qt::Key_5,        kCtrl,      Where::Anywhere,     {A::GoToPage, 4}},
    {Qt::Key_Plus,     kCtrl,      Where::Anywhere,     {A::ZoomIn}},
    {Qt::Key_Plus,     kCtrlShift, Where::Anywhere,     {A::ZoomIn}},
    {Qt::Key_Equal,    kCtrl,      Where::Anywhere,     {A::ZoomIn}},
    {Qt::Key_Minus,    kCtrl,      Where::Anywhere,     {A::ZoomOut}},
    {Qt::Key_0,        kCtrl,      Where::Anywhere,     {A::ZoomReset}},
    {Qt::Key_Left,     kAlt,       Where::Anywhere,     {A::Back}},
    {Qt::Key_Right,    kAlt,       Where::Anywhere,     {A::Forward}},
    {Qt::Key_F11,      kNone,      Where::Anywhere,     {A::FullScreen}},
    {Qt::Key_M,        kCtrl,      Where::Anywhere,     {A::ToggleSound}},
    {Qt::Key_M,        kCtrlShift, Where::Anywhere,     {A::MiniPlayer}},
    {Qt::Key_Menu,     kNone,      Where::OutsidePages, {A::ProgramMenu}},
    {Qt::Key_F10,      kShift,     Where::OutsidePages, {A::ProgramMenu}},
};
// clang-format on

}  // namespace

PageKeyCommand PageKeyFor(int key, Qt::KeyboardModifiers modifiers, KeyPlace place) {
    modifiers &= ~Qt::KeypadModifier;
    for (const Binding& binding : kBindings) {
        if (binding.key != key || binding.modifiers != modifiers) continue;
        if (binding.where == Where::OutsidePages && place != KeyPlace::OutsidePages) continue;
        return binding.command;
    }
    return {};
}

QKeySequence ShownKey(PageKeyAction action) {
    for (const Binding& binding : kBindings)
        if (binding.command.action == action)
            return QKeySequence(QKeyCombination(binding.modifiers, Qt::Key(binding.key)));
    return {};
}

double StepZoom(double current, int direction) {
    // Factors within a hair of a step are that step (the engine rounds them on the way).
    constexpr double kSame = 0.005;
    const auto first = std::begin(kZoomSteps);
    const auto last = std::end(kZoomSteps) - 1;
    if (direction > 0) {
        const auto next = std::find_if(first, std::end(kZoomSteps),
                                       [&](double step) { return step > current + kSame; });
        return next == std::end(kZoomSteps) ? *last : *next;
    }
    if (direction < 0) {
        const auto below = std::find_if(std::make_reverse_iterator(std::end(kZoomSteps)),
                                        std::make_reverse_iterator(first),
                                        [&](double step) { return step < current - kSame; });
        return below == std::make_reverse_iterator(first) ? *first : *below;
    }
    return 1.0;
}

}  // namespace quorin
