// SPDX-License-Identifier: MIT
#include "platform/entry/run_portal.h"

// Runs the portal and returns its result as the exit status.
int main(int argc, char** argv) {
    return quorin::RunPortal(argc, argv);
}
