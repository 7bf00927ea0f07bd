// SPDX-License-Identifier: MIT
#pragma once

#include <span>

#include "app/definitions.h"

namespace quorin {

const WindowDefinition& MainWindowDefinition();
const WindowDefinition& AboutWindowDefinition();
const WindowDefinition& ExitConfirmWindowDefinition();

const WindowDefinition& WindowDefinitionOf(WindowId window);

// Every binding of the program, in one table.
std::span<const EventBinding> EventTable();

// Runs the handler bound to (window, source, event); returns false when nothing is bound.
bool Dispatch(UiHost& host, WindowId window, std::string_view source, Event event);

// The process entry: opens the portal, runs the event loop, ends with exit code 0.
void ProgramEntry(UiHost& host);

}  // namespace quorin
