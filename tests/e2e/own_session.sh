# SPDX-License-Identifier: MIT
# Sourced by the end-to-end scripts that run the program in a session of its own: a work
# folder, the processes started (ended on exit, with the bus), a HOME and XDG_RUNTIME_DIR of
# its own, and, when asked, a private session bus. fail() prints the portal's output and the
# site's requests; a script that has other logs to show defines its own after sourcing this.
work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
    [[ -f "$work/bus.pid" ]] && kill "$(cat "$work/bus.pid")" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- portal output"; tail -n 30 "$work/portal.log" 2>/dev/null
    echo "--- site requests"; tail -n 30 "$work/site.log" 2>/dev/null
    exit 1
}

# Waits up to $2 seconds for a line of file $1 matching $3.
wait_for_line() {
    local deadline=$(( $(date +%s) + $2 ))
    while (( $(date +%s) < deadline )); do
        grep -q "$3" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A home and a runtime folder of its own.
own_home() {
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    unset XDG_DATA_HOME XDG_CACHE_HOME DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# A session bus of its own, ended on exit.
own_session_bus() {
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
        fail "no dbus-daemon"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
}

# The site stand-in ($site_bin) on the test port ($port), with the arguments given; its
# requests go to site.log.
start_site() {
    "$site_bin" --port "$port" "$@" >"$work/site.out" 2>"$work/site.log" &
    started+=($!)
    wait_for_line "$work/site.out" 10 serving || fail "the site stand-in did not start (port $port taken?)"
}
