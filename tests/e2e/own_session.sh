# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the end-to-end scripts that run the program in a session of its own: a work
# folder, the processes started (ended on exit, with the bus) and, when asked, a HOME and
# XDG_RUNTIME_DIR of its own (own_home) and a private session bus (own_session_bus); the site
# stand-in and its requests, the portal's windows, its end through the exit confirmation,
# times. fail() prints the portal's output, the site's
# requests and whatever other logs the script names in fail_logs.
# A script that runs itself again sources this in the run that does the work, after the
# re-running part: the outer run would only make and remove a work folder it does not use.
# What the scripts know of the program, made by the build (product.env): its names
# (QUORIN_APP_ID, QUORIN_PRODUCT_TITLE) and the places of the controls they click (PLACE_*,
# "x y" in the window's logical pixels). Exported, for the Python the scripts run.
set -a
# shellcheck source=/dev/null
source "${QUORIN_PRODUCT_ENV:?product.env of the build, which ctest names in QUORIN_PRODUCT_ENV}"
set +a
# No session bus unless a case starts its own (own_session_bus) or says otherwise: without an
# address the engine's D-Bus library runs dbus-launch, which leaves a bus for the test display
# that nothing ends; under AddressSanitizer its forked child can deadlock in the sanitizer's
# allocator before it runs dbus-launch, and the program waits for it for ever.
export DBUS_SESSION_BUS_ADDRESS=disabled:
work=$(mktemp -d)
started=()
# The signal the started processes are ended with on exit: SIGTERM lets a portal end in order,
# writing out its web profile; a script that has no use for that sets KILL.
cleanup_signal=TERM
cleanup() {
    for pid in "${started[@]}"; do kill -s "$cleanup_signal" "$pid" 2>/dev/null; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
    [[ -f "$work/bus.pid" ]] && kill "$(cat "$work/bus.pid")" 2>/dev/null
    # A case may have made part of the home read-only, which rm could not then empty.
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Other logs fail() prints whole after the portal's and the site's, as pairs of a heading and
# a file: fail_logs+=(stand-in "$work/stand-in.log").
fail_logs=()
# Lines of the portal's output fail() leaves out (a grep pattern), and what they are called
# in its heading: the Wayland protocol log that WAYLAND_DEBUG mixes in would hide the rest.
portal_log_omit="" portal_log_omit_name=""

# Every portal run's output (portal.log, or portal1.log, portal2.log, ...) and every site
# stand-in's requests (site.log, site2.log, ...), the last 30 lines of each, then fail_logs.
fail() {
    echo "FAIL: $*"
    local log i
    for log in "$work"/portal*.log; do
        [[ -f $log ]] || continue
        if [[ $log == */portal.log ]]; then
            echo "--- portal output${portal_log_omit:+ ($portal_log_omit_name left out)}"
        else
            echo "--- ${log##*/}${portal_log_omit:+ ($portal_log_omit_name left out)}"
        fi
        if [[ -n $portal_log_omit ]]; then
            grep -v -e "$portal_log_omit" "$log" | tail -n 30
        else
            tail -n 30 "$log"
        fi
    done
    for log in "$work"/site*.log; do
        [[ -f $log ]] || continue
        if [[ $log == */site.log ]]; then
            echo "--- site requests"
        else
            echo "--- site requests, ${log##*/}"
        fi
        tail -n 30 "$log"
    done
    for ((i = 0; i + 1 < ${#fail_logs[@]}; i += 2)); do
        echo "--- ${fail_logs[i]}"; cat "${fail_logs[i + 1]}" 2>/dev/null
    done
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

# The time now, and the whole milliseconds from time $1 to time $2.
now() { date +%s.%N; }
elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", (b - a) * 1000 }'; }

# A home and a runtime folder of its own: the portal keeps its web profile in the one and its
# one-portal-per-display socket in the other, and must meet no other test's portal there; and
# no startup id or activation token from whatever started the test.
own_home() {
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
    unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# A session bus of its own, ended on exit.
own_session_bus() {
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
        fail "no dbus-daemon"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
}

# The site stand-in ($site_bin) on the test port ($port), with the arguments given, as $site.
# Its requests go to $site_log: site.log, then site2.log, ... for a stand-in started again.
# Each has an output file of its own too (site.out, site2.out, ...): the stand-in's output is
# opened in the background, and until then an earlier one's "serving" could be read in it.
site_runs=0
start_site() {
    site_runs=$((site_runs + 1))
    local run=""
    ((site_runs > 1)) && run=$site_runs
    site_log=$work/site$run.log
    "$site_bin" --port "$port" "$@" >"$work/site$run.out" 2>"$site_log" &
    site=$!
    started+=("$site")
    local deadline=$((SECONDS + 10))
    until grep -q serving "$work/site$run.out" 2>/dev/null; do
        kill -0 "$site" 2>/dev/null || fail "the site stand-in did not start (port $port taken?)"
        ((SECONDS < deadline)) || fail "the site stand-in did not start within 10 s (port $port taken?)"
        sleep 0.1
    done
}
stop_site() {
    kill "$site" && wait "$site"
}

# The first visible window of process $1 with exactly the name $2, within $3 seconds; fails
# (prints nothing) at once when the process has ended.
find_window() {
    local pid=$1 name=$2 deadline=$(( $(date +%s) + $3 )) id
    while (( $(date +%s) < deadline )); do
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$name\$" 2>/dev/null | head -n 1)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Waits for a line of the site log ($site_log) matching the extended regular expression $1,
# within $2 s.
wait_request() {
    local pattern=$1 deadline=$(( $(date +%s) + $2 ))
    until grep -qE "$pattern" "$site_log"; do
        (( $(date +%s) < deadline )) || fail "no request matching '$pattern' within $2 s"
        sleep 0.05
    done
}

# Waits until process $1 has ended, within $2 s; sets `code` to its exit code.
wait_end() {
    local pid=$1 deadline=$(( $(date +%s) + $2 ))
    while kill -0 "$pid" 2>/dev/null && [[ $(ps -o stat= -p "$pid") != Z* ]]; do
        (( $(date +%s) < deadline )) || fail "process $pid still runs after $2 s"
        sleep 0.01
    done
    wait "$pid"
    code=$?
}

# Clicks the portal's ($portal) close button, then 确认退出 in the exit confirmation, as a
# person would with the mouse; sets `clicked` to the time of the second click.
# With `background`, the click is sent while the caller goes on.
confirm_exit() {
    local main exit_window
    main=$(find_window "$portal" "$QUORIN_PRODUCT_TITLE" 10) || fail "no portal window to close"
    # The close button 图形按钮1 is at (666,1) 31x21 in the portal.
    xdotool mousemove --window "$main" $PLACE_MAIN_CLOSE click 1
    exit_window=$(find_window "$portal" "退出Velmor网络电视" 15) || fail "no exit confirmation within 15 s"
    # 确认退出, 超级按钮1 at (64,120) 71x23.
    clicked=$(now)
    if [[ ${1:-} == background ]]; then
        xdotool mousemove --window "$exit_window" $PLACE_EXIT_CONFIRM click 1 &
    else
        xdotool mousemove --window "$exit_window" $PLACE_EXIT_CONFIRM click 1
    fi
}

# Ends the portal ($portal) through its exit confirmation; sets `code` to its exit code.
exit_through_confirmation() {
    local clicked
    confirm_exit
    wait_end "$portal" 10
    echo "exit code $code, $(elapsed_ms "$clicked" "$(now)") ms after 确认退出"
}
