// SPDX-License-Identifier: MIT
// quorin-tv-timing: the portal, started like the program itself, on a host that prints its
// start-up milestones (bench/timing_host.h).
#include "bench/timing_host.h"
#include "platform/entry/run_portal.h"

int main(int argc, char** argv) {
    using namespace quorin;
    return RunPortal(argc, argv,
                     [](QtUiHost::Dispatcher dispatch, ProgramProcess& process, WebPages& web) {
                         return std::make_unique<bench::TimingUiHost>(dispatch, process, web);
                     });
}
