#!/usr/bin/env bash
# Sets everything up, starts the local stand-in for the site and opens the portal against it.
# Without a display the portal runs on a virtual one and a screenshot is written instead.
# QUORIN_PORTAL_BIN runs another build of the program (an installed package), QUORIN_SHOT writes
# the screenshot elsewhere than out/portal.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" quorin-tv quorin-site
build="${QUORIN_BUILD_DIR:-$root/build/local}"  # where scripts/build.sh builds
portal_bin="${QUORIN_PORTAL_BIN:-$build/quorin-tv}"
port="${QUORIN_LOCAL_SITE_PORT:-18080}"

# The stand-in says "serving" once it listens; if the port is taken it ends, and the portal
# must not talk to whatever holds the port instead.
site_out=$(mktemp)
"$build/tools/site/quorin-site" --port "$port" >"$site_out" 2>/dev/null &
site=$!
trap 'kill $site 2>/dev/null || true; rm -f "$site_out"' EXIT
for _ in $(seq 100); do
    grep -q serving "$site_out" && break
    kill -0 $site 2>/dev/null || break
    sleep 0.1
done
grep -q serving "$site_out" ||
    { echo "run-portal: the site stand-in did not start on port $port (taken? set QUORIN_LOCAL_SITE_PORT)" >&2; exit 1; }

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    "$portal_bin"
    exit 0
fi

# Xvfb picks a display number nobody uses (-displayfd), which xvfb-run -a cannot promise on a
# machine where others start virtual displays too.
source "$root/scripts/require.sh"
require Xvfb xvfb import imagemagick
shot=$(realpath -m "${QUORIN_SHOT:-$root/out/portal.png}")
mkdir -p "$(dirname "$shot")"
rm -f "$shot"
work=$(mktemp -d)
trap 'kill $site ${portal:-} ${xvfb:-} 2>/dev/null || true; rm -rf "$work" "$site_out"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 $xvfb 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "run-portal: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -s $work/display ]] || { echo "run-portal: Xvfb gave no display within 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

echo "No display: running the portal on a virtual display ($DISPLAY) for ${QUORIN_SHOT_DELAY:-8} s."
"$portal_bin" &
portal=$!
sleep "${QUORIN_SHOT_DELAY:-8}"
kill -0 $portal 2>/dev/null || { wait $portal && status=0 || status=$?; echo "run-portal: the portal ended early (exit status $status)" >&2; exit 1; }
import -window root "$shot"
[[ -s $shot ]] || { echo "run-portal: import wrote no screenshot" >&2; exit 1; }
echo "Screenshot of the running portal: $shot"
