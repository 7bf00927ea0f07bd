#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command as a client of its own Wayland compositor: weston's headless backend with the
# pixman (CPU) renderer, one output of the given scale, in a private runtime folder and home.
#   under_weston.sh SCALE COMMAND [ARG...]
# The command sees QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, HOME and
# QUORIN_TEST_OUTPUT_SCALE=SCALE, and no X display. The headless backend has no input seat:
# nothing can be clicked from outside, so tests click in-process (Qt Test).
set -uo pipefail
scale=$1
shift
command -v weston >/dev/null || { echo "FAIL: weston is not installed (scripts/setup.sh)"; exit 1; }

work=$(mktemp -d)
mkdir -m 700 "$work/runtime" "$work/home"
socket="quorin-test-$$"
weston=
cleanup() {
    [[ -n $weston ]] && kill "$weston" 2>/dev/null && wait "$weston" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
weston --backend=headless-backend.so --use-pixman --socket="$socket" --scale="$scale" \
    --width=1600 --height=1200 --no-config --idle-time=0 \
    >"$work/weston.log" 2>&1 &
weston=$!
deadline=$((SECONDS + 15))
until [[ -S $XDG_RUNTIME_DIR/$socket ]]; do
    if ! kill -0 "$weston" 2>/dev/null || ((SECONDS >= deadline)); then
        echo "FAIL: weston did not start within 15 s"
        cat "$work/weston.log"
        exit 1
    fi
    sleep 0.05
done

unset DISPLAY
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket QUORIN_TEST_OUTPUT_SCALE=$scale
"$@"
status=$?
((status == 0)) || { echo "--- weston log"; tail -n 20 "$work/weston.log"; }
exit $status
