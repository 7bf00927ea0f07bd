// SPDX-License-Identifier: MIT
// quorin-control-places: prints the centres of the controls the end-to-end scripts click, read
// from the windows' definitions, as shell assignments; the build writes them into
// <build>/product.env after the product's names (cmake/product.env.in). Compiled with GBK
// literals, as the core is, so that the controls' names compare.
#include <cstdio>
#include <string_view>

#include "app/control_names.h"
#include "app/window_registry.h"

namespace {

using quorin::ControlDefinition;
using quorin::WindowDefinition;

// The centre of a control in its window's logical pixels, as "x y"; the program stops when the
// window has no such control (a script would click nothing).
bool PrintCentre(const char* variable, const WindowDefinition& window, std::string_view control) {
    for (const ControlDefinition& c : window.controls) {
        if (c.name != control) continue;
        std::printf("%s='%d %d'\n", variable, c.left + c.width / 2, c.top + c.height / 2);
        return true;
    }
    std::fprintf(stderr, "quorin-control-places: no control for %s\n", variable);
    return false;
}

}  // namespace

int main() {
    using namespace quorin;
    const bool all =
        PrintCentre("PLACE_MAIN_CLOSE", MainWindowDefinition(), main_window::kCloseButton) &&
        PrintCentre("PLACE_MAIN_MENU", MainWindowDefinition(), main_window::kMenuButton) &&
        PrintCentre("PLACE_EXIT_CONFIRM", ExitConfirmWindowDefinition(),
                    exit_window::kConfirmButton) &&
        PrintCentre("PLACE_EXIT_CANCEL", ExitConfirmWindowDefinition(), exit_window::kCancelButton);
    return all ? 0 : 1;
}
