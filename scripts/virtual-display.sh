# shellcheck shell=bash
# Sourced by the scripts that run tests or screenshots on a virtual display:
#   on_virtual_display WIDTHxHEIGHT COMMAND...
# runs COMMAND under xvfb-run on a free display of that size (24-bit colour).
# -noreset: by default Xvfb resets itself whenever its last client leaves, and drops any client
# that connected during the reset before being answered; that client's program ends at once
# with "could not connect to display". Tests that start and end programs two at a time meet
# that window now and then (four clients connecting and leaving 300 times each: 56 of 1200
# dropped without it, none with it).
on_virtual_display() {
    local size=$1
    shift
    xvfb-run -a -s "-screen 0 ${size}x24 -noreset" "$@"
}
