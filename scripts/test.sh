#!/usr/bin/env bash
# Sets everything up, builds, and runs every test (GUI tests on a virtual display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
source "$root/scripts/require.sh"
require xvfb-run xvfb xauth xauth
source "$root/scripts/virtual-display.sh"
cd "${QUORIN_BUILD_DIR:-$root/build/local}"
status=0
on_virtual_display 1280x1024 ctest --output-on-failure --timeout 300 -j2 "$@" || status=$?
# A test that hung printed the stacks of all its threads, far up in the output: its name and
# the top of its main thread's stack are repeated here, at the end.
if ((status != 0)); then
    awk '/^\[ HUNG .* still runs/ { print; next }
         /^Thread 1 / { shown = 1; lines = 0 }
         shown { print substr($0, 1, 200); if (++lines == 40 || $0 == "") shown = 0 }' \
        Testing/Temporary/LastTest.log 2>/dev/null || true
fi
exit "$status"
