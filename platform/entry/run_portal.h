// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "platform/process/process_life.h"
#include "platform/qt/qt_ui_host.h"

namespace quorin {

// Makes the host the portal runs on, for the program's dispatch, process and web pages.
using HostFactory =
    std::function<std::unique_ptr<QtUiHost>(QtUiHost::Dispatcher, ProgramProcess&, WebPages&)>;

// The program from main() on: prepares the process for the web engine, sets up the
// application (names, style, icon, the language of message boxes), then runs the portal
// (ProgramEntry) on a host made by `makeHost`, the plain QtUiHost when none is given. This is
// the one place the parts of the portal are put together. It returns only when a second start
// has handed over to the running portal (0); the portal ends the process itself. The program
// takes no command line: neither Qt nor the web engine sees the arguments.
int RunPortal(int argc, char** argv, const HostFactory& makeHost = {});

}  // namespace quorin
