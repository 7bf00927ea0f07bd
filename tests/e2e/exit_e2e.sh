#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The portal's exit, end to end: the real program on the display, the site stand-in on the test
# port, the mouse driven with xdotool.
#   exit_e2e.sh CASE PORTAL SITE PORT
# CASE is one of
#   confirm     close button, then 确认退出: exit code 0 at once, no web-engine helper left
#   hung-count  the same while the count requests hang: the exit does not wait for them
#   hung-site   the same against a site that never answers, the close button clicked at once:
#               the confirmation comes while the start-up reads are under way, and the exit
#               still ends at once
#   cancel      close button, then 取消退出: the dialog goes, the portal keeps running
set -uo pipefail

case_name=$1 portal_bin=$2 site_bin=$3 port=$4

# hung-count proves something only when the exit comes while a count read hangs; on a busy
# machine the reads may all have given up first. Such a run says nothing (exit code 3) and is
# made again, three times at most.
if [[ $case_name == hung-count && -z "${QUORIN_E2E_ATTEMPT:-}" ]]; then
    for attempt in 1 2 3; do
        QUORIN_E2E_ATTEMPT=$attempt "$0" "$@"
        code=$?
        (( code == 3 )) || exit "$code"
        echo "attempt $attempt: every count read had ended before the exit; once more"
    done
    echo "FAIL: in 3 attempts the exit never came while a count read hung"
    exit 1
fi
# Only now, in the run that does the work: the work folder, clean-up, fail() and the helpers.
source "$(dirname "$0")/own_session.sh"
own_home

[[ -n "${DISPLAY:-}" ]] || fail "no display: run ctest under xvfb-run"
source "$(dirname "$0")/../../scripts/require.sh"
require xdotool xdotool ps procps

# Every process below $1, from one reading of the process table (one ps per process would
# take seconds on a busy machine).
descendants() {
    ps -e -o pid=,ppid= | awk -v root="$1" '
        { parent[$1] = $2 }
        END {
            found[root] = 1
            do {
                more = 0
                for (pid in parent)
                    if (!(pid in found) && (parent[pid] in found)) { found[pid] = 1; more = 1; print pid }
            } while (more)
        }'
}

# Running, not ended: present in /proc and not a zombie waiting to be reaped.
is_running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z* ]]
}

# The site stand-in; with hung-count, the count pages never answer. The worker asks for id=3,
# id=1 and id=2 one after the other and gives each up after 2 s, so a read hangs for the first
# 6 s: long enough for the clicks even on a busy machine.
site_args=()
if [[ $case_name == hung-count ]]; then
    site_args=(--fault "hang=/count/count.asp?id=3" --fault "hang=/count/count.asp?id=1"
        --fault "hang=/count/count.asp?id=2")
elif [[ $case_name == hung-site ]]; then
    # Nothing answers.
    site_args=(--fault hang)
fi
start_site "${site_args[@]}"

"$portal_bin" >"$work/portal.log" 2>&1 &
portal=$!
started+=("$portal")
main=$(find_window "$portal" "$QUORIN_PRODUCT_TITLE" 30) || fail "no portal window within 30 s"

# The close button 图形按钮1 is at (666,1) 31x21 in the portal.
click_close() { xdotool mousemove --window "$main" $PLACE_MAIN_CLOSE click 1; }

if [[ $case_name == hung-site ]]; then
    # At once: the notice and title reads take up to 2 s each, the counters are asked for after.
    click_close
    exit_window=$(find_window "$portal" "退出Velmor网络电视" 15) || fail "no exit confirmation within 15 s"
    grep -q "^GET /go.txt\s" "$work/site.log" || fail "the notice was not asked for before the confirmation"
    grep -q "^GET /count/count.asp?id=3\s" "$work/site.log" &&
        fail "the confirmation came only after the start-up reads"
    echo "exit confirmation up while the start-up reads wait on the site"
fi

# The web-engine helpers are the portal's descendants; they must be running before the exit,
# or checking that they are gone afterwards would prove nothing.
helpers=()
deadline=$(( $(date +%s) + 30 ))
while (( $(date +%s) < deadline )); do
    mapfile -t helpers < <(descendants "$portal")
    for pid in "${helpers[@]}"; do
        [[ $(ps -o comm= -p "$pid" 2>/dev/null) == QtWebEngine* ]] && break 2
    done
    sleep 0.2
done
names=$(for pid in "${helpers[@]}"; do ps -o comm= -p "$pid"; done | sort | uniq -c | tr '\n' ' ')
[[ $names == *QtWebEngine* ]] || fail "no web-engine helper below the portal within 30 s"
echo "portal $portal, descendants: $names"

if [[ $case_name == hung-count ]]; then
    deadline=$(( $(date +%s) + 15 ))
    until grep -q "^GET /count/count.asp?id=3\s" "$work/site.log"; do
        (( $(date +%s) < deadline )) || fail "the portal never asked for count id=3"
        sleep 0.02
    done
    echo "count id=3 requested and hanging"
    # When the last count is asked for, noted as it happens.
    (until grep -q "^GET /count/count.asp?id=2\s" "$work/site.log"; do sleep 0.02; done
     now >"$work/id2.time") &
    started+=($!)
fi

if [[ $case_name != hung-site ]]; then
    click_close
    exit_window=$(find_window "$portal" "退出Velmor网络电视" 15) || fail "no exit confirmation within 15 s"
fi
kill -0 "$portal" 2>/dev/null || fail "the portal ended before anything was confirmed"

if [[ $case_name == cancel ]]; then
    # 取消退出, 超级按钮2 at (192,120) 71x23.
    xdotool mousemove --window "$exit_window" $PLACE_EXIT_CANCEL click 1
    deadline=$(( $(date +%s) + 10 ))
    while xdotool search --all --onlyvisible --pid "$portal" --name "^退出Velmor网络电视\$" >/dev/null 2>&1; do
        (( $(date +%s) < deadline )) || fail "the exit confirmation is still open 10 s after 取消退出"
        sleep 0.05
    done
    sleep 1
    kill -0 "$portal" 2>/dev/null || fail "the portal ended after 取消退出"
    find_window "$portal" "$QUORIN_PRODUCT_TITLE" 5 >/dev/null || fail "the portal window is gone after 取消退出"
    for pid in "${helpers[@]}"; do
        [[ $(ps -o comm= -p "$pid" 2>/dev/null) == QtWebEngine* ]] && is_running "$pid" && {
            echo "PASS: the dialog closed, the portal and its web engine keep running"
            exit 0
        }
    done
    fail "the web-engine helpers ended after 取消退出"
fi

# 确认退出, 超级按钮1 at (64,120) 71x23. Every descendant there is now must be gone after the exit.
mapfile -t helpers < <(descendants "$portal")
clicked=$(now)
xdotool mousemove --window "$exit_window" $PLACE_EXIT_CONFIRM click 1
deadline=$(( $(date +%s) + 10 ))
while kill -0 "$portal" 2>/dev/null && [[ $(ps -o stat= -p "$portal") != Z* ]]; do
    (( $(date +%s) < deadline )) || fail "the portal still runs 10 s after 确认退出"
    sleep 0.01
done
ended=$(now)
wait "$portal"
code=$?
echo "exit code $code, $(elapsed_ms "$clicked" "$ended") ms from the click to the exit"
(( code == 0 )) || fail "exit code $code, not 0"

# Killed with the exit; a killed process may take a moment to be gone on a busy machine, an
# orphaned one runs on.
deadline=$(( $(date +%s) + 5 ))
while :; do
    left=()
    for pid in "${helpers[@]}"; do is_running "$pid" && left+=("$pid $(ps -o comm= -p "$pid")"); done
    (( ${#left[@]} == 0 )) && break
    (( $(date +%s) < deadline )) || fail "still running 5 s after the exit: ${left[*]}"
    sleep 0.05
done

if [[ $case_name == hung-count ]]; then
    # Each read gives up after 2 s: the exit came while one hung unless all three were asked
    # for and the last had been given up (id=2 asked for more than 2 s before the exit).
    if [[ -f "$work/id2.time" ]] &&
        (( $(elapsed_ms "$(cat "$work/id2.time")" "$ended") >= 2000 )); then
        echo "the count reads stopped hanging before the exit (the portal gave up on them first)"
        exit 3
    fi
fi
echo "PASS: $case_name"
