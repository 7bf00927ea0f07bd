// SPDX-License-Identifier: MIT
// quorin-control-places: prints the centres of the controls the end-to-end scripts click
// (PLACE_*), and the boxes of the controls the skin pictures are cut for (BOX_*, checked by
// tools/assets/make_assets.py --check), read from the windows' definitions, as shell
// assignments; the build writes them into <build>/product.env after the product's names
// (cmake/product.env.in). Compiled with GBK literals, as the core is, so that the controls'
// names compare.
#include <cstdio>
#include <string_view>

#include "app/control_names.h"
#include "app/window_registry.h"

namespace {

using quorin::ControlDefinition;
using quorin::WindowDefinition;

const ControlDefinition* Find(const char* variable, const WindowDefinition& window,
                              std::string_view control) {
    for (const ControlDefinition& c : window.controls)
        if (c.name == control) return &c;
    std::fprintf(stderr, "quorin-control-places: no control for %s\n", variable);
    return nullptr;
}

// The centre of a control in its window's logical pixels, as "x y"; the program stops when the
// window has no such control (a script would click nothing).
bool PrintCentre(const char* variable, const WindowDefinition& window, std::string_view control) {
    const ControlDefinition* c = Find(variable, window, control);
    if (c) std::printf("%s='%d %d'\n", variable, c->left + c->width / 2, c->top + c->height / 2);
    return c != nullptr;
}

// A control's box in its window's logical pixels, as "x y width height".
bool PrintBox(const char* variable, const WindowDefinition& window, std::string_view control) {
    const ControlDefinition* c = Find(variable, window, control);
    if (c) std::printf("%s='%d %d %d %d'\n", variable, c->left, c->top, c->width, c->height);
    return c != nullptr;
}

}  // namespace

int main() {
    using namespace quorin;
    const bool all =
        PrintCentre("PLACE_MAIN_CLOSE", MainWindowDefinition(), main_window::kCloseButton) &&
        PrintCentre("PLACE_MAIN_MENU", MainWindowDefinition(), main_window::kMenuButton) &&
        PrintCentre("PLACE_EXIT_CONFIRM", ExitConfirmWindowDefinition(),
                    exit_window::kConfirmButton) &&
        PrintCentre("PLACE_EXIT_CANCEL", ExitConfirmWindowDefinition(),
                    exit_window::kCancelButton) &&
        PrintBox("BOX_MAIN_HOME", MainWindowDefinition(), main_window::kHomeButton) &&
        PrintBox("BOX_MAIN_MENU", MainWindowDefinition(), main_window::kMenuButton) &&
        PrintBox("BOX_MAIN_MINIMIZE", MainWindowDefinition(), main_window::kMinimizeButton) &&
        PrintBox("BOX_MAIN_CLOSE", MainWindowDefinition(), main_window::kCloseButton) &&
        PrintBox("BOX_ABOUT_CLOSE", AboutWindowDefinition(), about_window::kCloseButton) &&
        PrintBox("BOX_ABOUT_OK", AboutWindowDefinition(), about_window::kOkButton) &&
        PrintBox("BOX_EXIT_CLOSE", ExitConfirmWindowDefinition(), exit_window::kCloseButton) &&
        PrintBox("BOX_EXIT_CONFIRM", ExitConfirmWindowDefinition(), exit_window::kConfirmButton);
    return all ? 0 : 1;
}
