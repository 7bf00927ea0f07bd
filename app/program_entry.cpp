// SPDX-License-Identifier: MIT
#include "app/window_registry.h"
#include "platform/ui_host.h"

namespace quorin {

void ProgramEntry(UiHost& host) {
    host.LoadWindow(MainWindowDefinition());
    host.RunEventLoop();
    host.EndProgram(0);
}

}  // namespace quorin
