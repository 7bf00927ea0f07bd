#!/usr/bin/env bash
# Sets everything up, starts the local stand-in for the site and opens the portal against it.
# Without a display the portal runs on a virtual one and a screenshot is written instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" quorin-tv quorin-site
build="$root/build/local"
port="${QUORIN_LOCAL_SITE_PORT:-18080}"

"$build/tools/site/quorin-site" --port "$port" 2>/dev/null &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    "$build/quorin-tv"
    exit 0
fi

shot="$root/out/portal.png"
mkdir -p "$root/out"
echo "No display: running the portal on a virtual display for ${QUORIN_SHOT_DELAY:-8} s."
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" & portal=$!
    sleep "$2"
    import -window root "$3"
    kill $portal' _ "$build/quorin-tv" "${QUORIN_SHOT_DELAY:-8}" "$shot"
echo "Screenshot of the running portal: $shot"
